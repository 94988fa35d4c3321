#pragma once
// What the log editor's steps work with besides its own state: the window, the
// logbook store, the receiving locations, the uploader, the clip folder and the
// code tables.

#include <filesystem>
#include <functional>

#include "logbook/log_editor_host.h"
#include "logbook/log_uploader_mwlist.h"
#include "logbook/log_validation.h"
#include "logbook/logbook_container.h"

namespace brellix {

class QthContainer;

struct LogEditorServices {
    LogEditorHost& host;
    LogbookContainer& store;
    QthContainer& qth_container;
    MwlistUploader& uploader;
    // The folder "logbook_recordings" (made when missing).
    std::function<std::filesystem::path()> clip_folder;
    LogCodeTables tables;
};

}  // namespace brellix
