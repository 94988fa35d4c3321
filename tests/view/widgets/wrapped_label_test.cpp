// The wrapping label: words wrap at spaces, a path breaks after its separators,
// a word wider than the label breaks where it must, and a line break of the text
// always starts a line; no line is wider than the label.

#include <gtest/gtest.h>

#include <QString>

#include "view/widgets/wrapped_label.h"

namespace brellix {
namespace {

TEST(WrappedLabelTest, BreaksAtSpacesThenAtSeparatorsThenAnywhereAndNeverCutsText) {
    const QString words = "The viewing state could not be read and the file opens without it.";
    const QString path = "/home/dxer/recordings/mediumwave_2024/night_session_one/rec0.wav";
    const QString windows_path = "C:\\Users\\dxer\\recordings\\mediumwave_2024\\night_session_one\\rec0.wav";
    const QString one_word = QString("x").repeated(120);
    struct Case {
        QString text;
        QString line_end;  // what every line but the last ends with; empty: not checked
    };
    const Case cases[] = {{words, " "}, {path, "/"}, {windows_path, "\\"}, {one_word, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        WrappedLabel label(c.text);
        const int width = label.fontMetrics().horizontalAdvance(c.text) / 3;
        const QStringList lines = label.lines_at(width);
        EXPECT_GE(lines.size(), 3);
        EXPECT_EQ(lines.join(""), c.text);
        EXPECT_LE(label.widest_line_at(width), width);
        if (c.line_end.isEmpty()) continue;
        for (int i = 0; i + 1 < lines.size(); ++i) EXPECT_TRUE(lines[i].endsWith(c.line_end)) << lines[i].toStdString();
    }
}

TEST(WrappedLabelTest, EachLineBreakStartsALineAndTheHeightFollowsTheLines) {
    WrappedLabel label("One\n\nThree");
    EXPECT_EQ(label.lines_at(1000), (QStringList{"One", "", "Three"}));
    const int line = label.fontMetrics().lineSpacing();
    EXPECT_NEAR(label.heightForWidth(1000), 3 * line, 3);
    label.setText("A text of a few words that wraps into more lines when narrow");
    EXPECT_NEAR(label.heightForWidth(1000), line, 1);
    EXPECT_GE(label.heightForWidth(label.fontMetrics().horizontalAdvance("A text of a few")), 4 * line);
}

}  // namespace
}  // namespace brellix
