#pragma once
// The widgets that show the analysis view: the overview image and its four
// scale strips. Each covers its area and paints only ready pieces (or their
// placeholders) by the plans of overview_tiles.h and strip_pieces.h; they
// compute nothing and let the pointer through to the areas beneath.

#include <QImage>
#include <QWidget>

#include "app/analysis_view.h"
#include "app/overview_tiles.h"
#include "app/strip_pieces.h"

namespace brellix::app {

// The pieces' pixels as an image of the screen's format, without a copy.
QImage screen_image(const ScreenPixels& pixels);

class OverviewImageView : public QWidget {
public:
    OverviewImageView(const AnalysisView& view, const OverviewTiles& tiles, QWidget* parent);
    // What the view shows of the image's pixels in `image_area` (those outside
    // the view black), as painted.
    QImage rendered(QRect image_area) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const AnalysisView& view_;
    const OverviewTiles& tiles_;
};

class StripView : public QWidget {
public:
    StripView(const AnalysisView& view, const StripPieces& pieces, StripSide side, QWidget* parent);
    StripSide side() const { return side_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const AnalysisView& view_;
    const StripPieces& pieces_;
    StripSide side_;
};

}  // namespace brellix::app
