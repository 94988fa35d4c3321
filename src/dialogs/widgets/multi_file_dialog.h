#pragma once
// The multi-file list: every recording of one folder as a line of monospaced
// text (start, end, length, name) sorted by start, marked by pressing it or in
// bulk; "Finish" hands back one path or the list of the marked recordings after
// its popup has closed, "Cancel" hands back nothing. Every header is read while
// the dialog is built, on the GUI thread.

#include <QColor>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/multi_file_selection.h"
#include "view/widgets/dialog_popup.h"

class QPushButton;
class QVBoxLayout;

namespace brellix::dialogs {

// One line of the list; its background shows whether its recording is marked.
class RecordingLine final : public QWidget {
public:
    RecordingLine(const QString& text, bool readonly, std::function<void()> on_press, QWidget* parent);

    void set_selection_mark(bool selected);
    bool marked() const { return background_ == kSelected; }
    const QString& text() const { return text_; }

    static constexpr QColor kUnselected{60, 60, 60};
    static constexpr QColor kSelected{100, 100, 100};

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString text_;
    bool readonly_;
    std::function<void()> on_press_;
    QColor background_ = kUnselected;
};

using MultiFileCallback = std::function<void(const FileSelection& selection)>;

class MultiFileDialog final : public QWidget {
public:
    MultiFileDialog(std::string folder, MultiFileCallback callback,
                    const HeaderReader& read_header = read_recording_header);

    const MultiFileSelection& selection() const { return selection_; }
    const std::vector<RecordingLine*>& lines() const { return lines_; }
    void set_popup(DialogPopup popup) { popup_ = popup; }

    void on_label_clicked(std::size_t index);
    void on_select(std::string_view action);
    void on_finish();
    void on_cancel();

private:
    QWidget* build_bulk_row();
    QWidget* build_list();
    QWidget* build_bottom_row();
    void show_marks();

    std::string folder_;
    MultiFileSelection selection_;
    MultiFileCallback callback_;
    DialogPopup popup_;
    std::vector<RecordingLine*> lines_;
    QPushButton* finish_ = nullptr;
};

MultiFileDialog* show_multi_file_selection(DialogHost& host, const std::string& folder, MultiFileCallback callback,
                                           const HeaderReader& read_header = read_recording_header);

}  // namespace brellix::dialogs
