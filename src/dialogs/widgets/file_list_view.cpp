/*
 * Shows the entries of the model's folder as list items and turns clicks into callbacks with a
 * path. Each item carries its path in kPathRole, and kFolderRole tells folders from files; the
 * parent entry is recognised by having no kFolderRole at all. show_listing rebuilds the items and
 * ends in show_selection, which can also run alone to renew the marks.
 */
#include "dialogs/widgets/file_list_view.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include "dialogs/file_browser_model.h"

namespace brellix::dialogs {

namespace {

QString qt_text(const std::string& text) { return QString::fromStdString(text); }

std::string item_path(const QListWidgetItem* item) { return item->data(FileListView::kPathRole).toString().toStdString(); }

}  // namespace

FileListView::FileListView(QWidget* parent) : QListWidget(parent) {
    setObjectName("filechooser");
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // Thin bars without margin: a plain pixel count, as everywhere in lists.
    verticalScrollBar()->setFixedWidth(7);
    horizontalScrollBar()->setFixedHeight(7);
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (!item->data(kFolderRole).isValid()) return;  // the parent entry only opens
        if (on_click_) on_click_(item_path(item));
    });
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // Path and kind are copied out before a callback runs: opening a folder can lead to
        // show_listing, whose clear() deletes this item.
        const std::string path = item_path(item);
        const bool is_folder = !item->data(kFolderRole).isValid() || item->data(kFolderRole).toBool();
        if (is_folder) {
            if (on_open_) on_open_(path);
        } else if (on_submit_) {
            on_submit_(path);
        }
    });
}

void FileListView::show_listing(const FileBrowserModel& model) {
    clear();
    // Kept for paintEvent, which has no model at hand.
    locked_ = model.folder_locked();
    const std::string parent = parent_folder(model.current_folder());
    // A folder that is its own parent, such as a root, gets no ".." entry.
    if (parent != model.current_folder()) {
        auto* up = new QListWidgetItem(style()->standardIcon(QStyle::SP_FileDialogToParent), "..", this);
        up->setData(kPathRole, qt_text(parent));
    }
    const QIcon folder_icon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon file_icon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const ListedEntry& entry : model.listing().entries) {
        QString text = qt_text(entry.name);
        if (entry.is_folder && model.is_locked(entry.path)) text += "  (locked)";
        auto* item = new QListWidgetItem(entry.is_folder ? folder_icon : file_icon, text, this);
        item->setData(kPathRole, qt_text(entry.path));
        item->setData(kFolderRole, entry.is_folder);
    }
    show_selection(model);
    // The list knows nothing of locked_, so the repaint that shows or removes the note is asked
    // for here.
    viewport()->update();
}

void FileListView::show_selection(const FileBrowserModel& model) {
    const QString selected = model.selection().empty() ? QString() : qt_text(model.selection().front());
    QListWidgetItem* current = nullptr;
    // The suffix is tested before it is added, so repeated calls are harmless: a folder "logs"
    // becomes "logs  (locked)" once and keeps that text. The parent entry is never the current
    // one, even if its path equals the selection.
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* candidate = item(row);
        if (!selected.isEmpty() && candidate->data(kFolderRole).isValid() &&
            candidate->data(kPathRole).toString() == selected)
            current = candidate;
        // A locked mark may have appeared since the listing was shown.
        if (candidate->data(kFolderRole).toBool() && model.is_locked(item_path(candidate)) &&
            !candidate->text().endsWith("(locked)"))
            candidate->setText(candidate->text() + "  (locked)");
    }
    clearSelection();
    if (current != nullptr) {
        current->setSelected(true);
        scrollToItem(current);
    }
}

// The entries are painted first and the note goes on top; the painter has to work on the viewport,
// since that is the surface a scroll area shows.
void FileListView::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    if (!locked_) return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(viewport()->rect(), Qt::AlignCenter, "(locked: this folder cannot be listed)");
}

}  // namespace brellix::dialogs
