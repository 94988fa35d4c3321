/*
 * Gathers platform names from the plugins linked in and from the library files in the plugin
 * folders, judging each by its meta data. Both sources fill one std::set, which merges a name
 * found twice and puts the result in order.
 */
#include "app/widgets/toolkit_platforms.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>
#include <set>

namespace brellix::app {

namespace {

// The interface every platform plugin declares.
constexpr auto kPlatformInterface = "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3";

// One plugin can bring several keys, each becoming a name of its own. A library that is no Qt
// plugin has no matching IID and adds nothing.
void add_keys(const QJsonObject& meta_data, std::set<std::string>& names) {
    if (meta_data.value("IID").toString() != QLatin1String(kPlatformInterface)) return;
    for (const QJsonValue& key : meta_data.value("MetaData").toObject().value("Keys").toArray())
        names.insert(key.toString().toLower().toStdString());
}

}  // namespace

std::vector<std::string> toolkit_platforms() {
    QStringList folders;
    // The folder from the environment is searched as it stands, while the library paths get
    // "/platforms" appended.
    const QString chosen_folder = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!chosen_folder.isEmpty()) folders.append(chosen_folder);
    for (const QString& path : QCoreApplication::libraryPaths()) folders.append(path + "/platforms");
    std::set<std::string> names;
    for (const QStaticPlugin& plugin : QPluginLoader::staticPlugins()) add_keys(plugin.metaData(), names);
    // A folder that does not exist lists no files, so it needs no check. isLibrary() goes by the
    // file name alone and keeps other files, say a notes.txt, from reaching the plugin loader.
    for (const QString& folder : folders)
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
            if (QLibrary::isLibrary(file.fileName()))
                add_keys(QPluginLoader(file.absoluteFilePath()).metaData(), names);
    return {names.begin(), names.end()};
}

}  // namespace brellix::app
