/*
 * Builds the player's column from top to bottom and returns pointers to the widgets that its
 * caller fills and connects. The row helpers append a widget of fixed height to the column and
 * hand back the box inside it, so the order of calls is the order on screen. Controls are created
 * under the panel, and adding them to a box moves them under that box's row. Qt's parent chain
 * owns them all, and the returned pointers own nothing. No signal is connected to the panel's
 * logic here, and state texts stay blank or provisional until the caller's first refresh.
 */
#include "player/widgets/player_widget_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "player/widgets/panel_buttons.h"
#include "view/display_density.h"
#include "view/widgets/toggle_row.h"

namespace brellix::player {

namespace {

// Layout values of the rows: caption width and row height in dp, gaps and the
// rows' padding in plain pixels.
constexpr double kLabelWidthDp = 78;
constexpr double kControlHeightDp = 34;
constexpr double kButtonRowDp = 30;
constexpr int kControlSpacing = 3;
const QColor kGrey(0x3C, 0x3C, 0x3C);

void paint_grey(QWidget* widget) {
    // A plain child widget lets its parent show through unless it fills its own background, so the
    // palette colour alone would have no effect. Only the Window role is changed, which leaves the
    // text colour inherited.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, kGrey);
    widget->setPalette(palette);
}

QLabel* grey_label(QWidget* parent, const char* id) {
    auto* label = new QLabel(parent);
    // The header's blank left cell passes null, as nothing needs to find it by name.
    if (id != nullptr) label->setObjectName(id);
    paint_grey(label);
    return label;
}

// Unlike grey_label it paints no ground, so the grey of the row shows behind the text.
QLabel* caption(QWidget* parent, const QString& text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(alignment);
    label->setWordWrap(true);
    return label;
}

// No range is set here; Qt's default of 0 to 99 stands until show_slider sets the control's own
// steps.
QSlider* slider(QWidget* parent, const char* id) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(id);
    return s;
}

// A row of fixed height holding a horizontal box.
QHBoxLayout* button_row(QVBoxLayout* column, QWidget* panel, double height_dp) {
    auto* row = new QWidget(panel);
    row->setFixedHeight(dp_int(height_dp));
    auto* box = new QHBoxLayout(row);
    // The style's default margins and spacing would shrink the buttons and part them; at zero they
    // fill the row and touch.
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    column->addWidget(row);
    return box;
}

// A grey control row: caption, then the controls.
QHBoxLayout* control_row(QVBoxLayout* column, QWidget* panel, const QString& title) {
    // The gap comes with the row, above it, so callers can stack control rows without adding space
    // between them.
    column->addSpacing(kControlSpacing);
    auto* row = new QWidget(panel);
    paint_grey(row);
    row->setFixedHeight(dp_int(kControlHeightDp));
    auto* box = new QHBoxLayout(row);
    // Plain pixels: a row 34 pixels high leaves 32 for its controls.
    box->setContentsMargins(5, 1, 5, 1);
    box->setSpacing(0);
    auto* label = caption(row, title);
    // One width for all captions makes the first control of the rows line up, 5 + 78 = 83 pixels
    // from the left at scaling 1; the binaural row adds its own indent.
    label->setFixedWidth(dp_int(kLabelWidthDp));
    box->addWidget(label);
    column->addWidget(row);
    return box;
}

// A clipping view of fixed height that the embedded display fills.
QWidget* clipping_view(QVBoxLayout* column, QWidget* panel, double height_dp, QWidget* display) {
    auto* view = new QWidget(panel);
    view->setFixedHeight(dp_int(height_dp));
    auto* box = new QVBoxLayout(view);
    box->setContentsMargins(0, 0, 0, 0);
    // From here the view owns the display, so deleting the view deletes it too. Qt also clips a
    // child to its parent, which cuts off anything beyond the fixed height.
    display->setParent(view);
    box->addWidget(display);
    column->addWidget(view);
    return view;
}

void build_header_row(QVBoxLayout* column, QWidget* panel, PlayerWidgetParts& parts) {
    QHBoxLayout* row = button_row(column, panel, kButtonRowDp);
    // The blank cell has the same share as the lock mark on the other side and so keeps the
    // frequency in the middle. At 350 pixels, less the 3 at the end, the cells get about 77, 193
    // and 77 while their texts fit.
    row->addWidget(grey_label(panel, nullptr), 40);
    parts.label_frequency = grey_label(panel, "label_frequency");
    parts.label_frequency->setAlignment(Qt::AlignCenter);
    // Starts from the label's present font and changes only the size, so the family stays that of
    // the panel.
    QFont big = parts.label_frequency->font();
    big.setPixelSize(dp_int(24));
    parts.label_frequency->setFont(big);
    row->addWidget(parts.label_frequency, 100);
    parts.label_lock_mark = grey_label(panel, "label_lock_mark");
    parts.label_lock_mark->setAlignment(Qt::AlignCenter);
    row->addWidget(parts.label_lock_mark, 40);
    row->addSpacing(3);
}

void build_zoom_and_width_row(QVBoxLayout* column, QWidget* panel, PlayerWidgetParts& parts) {
    QHBoxLayout* row = button_row(column, panel, kButtonRowDp);
    // The row is shared by the shares alone, also where the buttons' captions
    // would ask for more (at scaling 1 the gap before the presets went).
    const auto share_only = [](QWidget* button) { button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); };
    const char* zoom_ids[] = {"btn_zoom_1", "btn_zoom_2", "btn_zoom_4"};
    const char* zoom_texts[] = {"x1", "x2", "x4"};
    for (std::size_t i = 0; i < 3; ++i) {
        parts.zoom_buttons[i] = new ToggleButton(zoom_texts[i], panel);
        parts.zoom_buttons[i]->setObjectName(zoom_ids[i]);
        share_only(parts.zoom_buttons[i]);
        row->addWidget(parts.zoom_buttons[i], 85);
    }
    // The gap between the two groups takes a share as well: 3 × 85 + 100 + 4 × 100 = 755. Of 350
    // pixels a zoom button gets about 39, the gap and each preset about 46.
    row->addStretch(100);
    // Provisional captions, replaced by the panel's preset texts in PlayerWidget::refresh_rows.
    const char* width_texts[] = {"[2.0]", "[3.5]", "[4.5]", "[6.0]"};
    for (std::size_t i = 0; i < 4; ++i) {
        parts.bandwidth_buttons[i] = new ToggleButton(width_texts[i], panel);
        parts.bandwidth_buttons[i]->setObjectName(QString("btn_bw_%1").arg(i));
        share_only(parts.bandwidth_buttons[i]);
        row->addWidget(parts.bandwidth_buttons[i], 100);
    }
}

void build_play_rows(QVBoxLayout* column, QWidget* panel, PlayerWidgetParts& parts) {
    QHBoxLayout* play = button_row(column, panel, kButtonRowDp);
    parts.play_pause = new QPushButton("Play/Pause", panel);
    parts.play_pause->setObjectName("btn_play_pause");
    // By default a push button keeps the height of its size hint; Preferred lets it grow to that
    // of the row.
    parts.play_pause->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    play->addWidget(parts.play_pause, 150);
    play->addSpacing(3);
    parts.label_time = grey_label(panel, "label_time");
    parts.label_time->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont big = parts.label_time->font();
    big.setPixelSize(dp_int(24));
    parts.label_time->setFont(big);
    // The button and the time share what the two gaps leave in the ratio 1 to 2: of 344 pixels
    // about 115 and 229.
    play->addWidget(parts.label_time, 300);
    play->addSpacing(3);
    column->addSpacing(kControlSpacing);

    QHBoxLayout* skips = button_row(column, panel, kButtonRowDp);
    // The order is binding: the index goes to press_time_skip and is compared with
    // loop_marked_button, so 0 is -30s and 5 is +30s. Both lists and the button array must change
    // together.
    const char* ids[] = {"timeskip_n3", "timeskip_n2", "timeskip_n1", "timeskip_p1", "timeskip_p2", "timeskip_p3"};
    const char* texts[] = {"-30s", "-10s", "-5s", "+5s", "+10s", "+30s"};
    for (std::size_t i = 0; i < 6; ++i) {
        parts.timeskip_buttons[i] = new SkipButton(texts[i], panel);
        parts.timeskip_buttons[i]->setObjectName(ids[i]);
        skips->addWidget(parts.timeskip_buttons[i], 1);
    }
}

void build_filter_rows(QVBoxLayout* column, QWidget* panel, PlayerWidgetParts& parts) {
    QHBoxLayout* highpass = control_row(column, panel, "Highpass:");
    parts.slider_output_highpass = slider(panel, "slider_output_highpass");
    highpass->addWidget(parts.slider_output_highpass, 1);
    parts.label_highpass_value = caption(panel, "", Qt::AlignRight | Qt::AlignVCenter);
    parts.label_highpass_value->setObjectName("label_highpass_value");
    // The fixed width keeps the slider from changing its length as the value's text grows or
    // shrinks.
    parts.label_highpass_value->setFixedWidth(dp_int(50));
    highpass->addWidget(parts.label_highpass_value);

    QHBoxLayout* spike = control_row(column, panel, "Spike Filter:");
    parts.slider_spikefilter = slider(panel, "slider_spikefilter");
    spike->addWidget(parts.slider_spikefilter, 1);
    parts.spike_counter = caption(panel, "", Qt::AlignRight | Qt::AlignVCenter);
    parts.spike_counter->setObjectName("spike_counter");
    parts.spike_counter->setFixedWidth(dp_int(50));
    spike->addWidget(parts.spike_counter);

    QHBoxLayout* phasing = control_row(column, panel, "Phasing:");
    parts.slider_phase = slider(panel, "slider_phase");
    // The shares 100, 30, 40 and 100 divide what the caption leaves: at scaling 1, 350 - 10 - 78 =
    // 262 pixels make about 97, 29, 39 and 97, as far as minimum sizes allow.
    phasing->addWidget(parts.slider_phase, 100);
    parts.btn_phase_inv = new QPushButton("Inv", panel);
    parts.btn_phase_inv->setObjectName("btn_phase_inv");
    parts.btn_phase_inv->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    phasing->addWidget(parts.btn_phase_inv, 30);
    phasing->addWidget(caption(panel, "Bal:", Qt::AlignCenter), 40);
    parts.slider_ph_balance = slider(panel, "slider_ph_balance");
    phasing->addWidget(parts.slider_ph_balance, 100);
    // These stay disabled until a refresh takes their state from the panel. The casts give the
    // list one common type, which the loop needs to deduce it.
    for (QWidget* w : {static_cast<QWidget*>(parts.slider_phase), static_cast<QWidget*>(parts.btn_phase_inv),
                       static_cast<QWidget*>(parts.slider_ph_balance)})
        w->setEnabled(false);
}

void build_switch_rows(QVBoxLayout* column, QWidget* panel, PlayerWidgetParts& parts) {
    QHBoxLayout* nce = control_row(column, panel, "NCE Left:");
    parts.switch_nce_l = new SwitchButton(panel);
    parts.switch_nce_l->setObjectName("switch_nce_l");
    parts.switch_nce_l->setFixedWidth(dp_int(110));
    nce->addWidget(parts.switch_nce_l);
    // The caption fills the space between the two fixed switches, 350 - 10 - 78 - 220 = 42 pixels
    // at scaling 1, and so pushes the second one to the right edge.
    nce->addWidget(caption(panel, "Right:", Qt::AlignCenter), 1);
    parts.switch_nce_r = new SwitchButton(panel);
    parts.switch_nce_r->setObjectName("switch_nce_r");
    parts.switch_nce_r->setFixedWidth(dp_int(110));
    nce->addWidget(parts.switch_nce_r);

    QHBoxLayout* binaural = control_row(column, panel, "Binaural:");
    binaural->addSpacing(dp_int(13));
    // Created empty; fill_row adds the buttons once the panel's names are known. The same holds
    // for the demodulator row.
    parts.binaural_button_box = new ToggleRow({}, panel);
    parts.binaural_button_box->setObjectName("binaural_button_box");
    parts.binaural_button_box->setFixedHeight(dp_int(kButtonRowDp));
    binaural->addWidget(parts.binaural_button_box, 1);

    QHBoxLayout* recorder = control_row(column, panel, "Recorder:");
    parts.switch_recorder = new SwitchButton(panel);
    parts.switch_recorder->setObjectName("switch_recorder");
    parts.switch_recorder->setFixedWidth(dp_int(110));
    recorder->addWidget(parts.switch_recorder);
    parts.label_recorder = caption(panel, "", Qt::AlignRight | Qt::AlignVCenter);
    parts.label_recorder->setObjectName("label_recorder");
    recorder->addWidget(parts.label_recorder, 1);

    QHBoxLayout* volume = control_row(column, panel, "Volume:");
    parts.slider_volume = slider(panel, "slider_volume");
    volume->addWidget(parts.slider_volume, 1);
}

}  // namespace

// The panel must not have a layout yet, as Qt does not replace an existing one. Both displays are
// taken over by their clipping views.
PlayerWidgetParts build_player_layout(QWidget* panel, QWidget* bandpass_widget, QWidget* carrier_widget) {
    PlayerWidgetParts parts;
    panel->setFixedWidth(dp_int(350));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    // With no automatic spacing, every gap in the column is one that was added explicitly.
    column->setSpacing(0);
    build_header_row(column, panel, parts);
    // Gaps of 5 pixels set off the two displays, against 3 between ordinary rows; they do not grow
    // with the scaling.
    column->addSpacing(kControlSpacing + 2);
    parts.bandpass_view = clipping_view(column, panel, 140, bandpass_widget);
    column->addSpacing(kControlSpacing + 2);
    build_zoom_and_width_row(column, panel, parts);
    column->addSpacing(kControlSpacing);
    build_play_rows(column, panel, parts);
    column->addSpacing(kControlSpacing);
    parts.carrier_view = clipping_view(column, panel, 85, carrier_widget);
    column->addSpacing(kControlSpacing + 2);
    parts.demodulator_box = new ToggleRow({}, panel);
    parts.demodulator_box->setObjectName("demodulator_box");
    parts.demodulator_box->setFixedHeight(dp_int(kButtonRowDp));
    column->addWidget(parts.demodulator_box);
    build_filter_rows(column, panel, parts);
    build_switch_rows(column, panel, parts);
    // Takes up all spare height, so the rows stay packed at the top when the panel is taller than
    // they are.
    column->addStretch(1);
    return parts;
}

}  // namespace brellix::player
