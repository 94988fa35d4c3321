#pragma once
// The file browser's listing: one folder's entries as the browser's model lists
// them, an entry that leads up to the parent folder, a lock mark on folders that
// could not be opened, and a note in place of the entries of a folder that
// cannot be listed. A click selects, a double click opens a folder or submits a
// file; what that means is the model's business.

#include <QListWidget>
#include <functional>
#include <string>

namespace brellix::dialogs {

class FileBrowserModel;

class FileListView final : public QListWidget {
public:
    explicit FileListView(QWidget* parent = nullptr);

    void set_on_click(std::function<void(const std::string& path)> on_click) { on_click_ = std::move(on_click); }
    // A double click on a folder (the parent entry included).
    void set_on_open(std::function<void(const std::string& path)> on_open) { on_open_ = std::move(on_open); }
    void set_on_submit(std::function<void(const std::string& path)> on_submit) { on_submit_ = std::move(on_submit); }

    // Shows the model's folder and marks its selection.
    void show_listing(const FileBrowserModel& model);
    // Marks the model's selection without listing again.
    void show_selection(const FileBrowserModel& model);

    static constexpr int kPathRole = Qt::UserRole;
    static constexpr int kFolderRole = Qt::UserRole + 1;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool locked_ = false;
    std::function<void(const std::string&)> on_click_;
    std::function<void(const std::string&)> on_open_;
    std::function<void(const std::string&)> on_submit_;
};

}  // namespace brellix::dialogs
