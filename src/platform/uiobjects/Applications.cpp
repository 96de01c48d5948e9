// GIO first: its headers name struct members "signals", which Qt's keyword
// macro would rewrite.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "platform/uiobjects/Applications.h"

#include <QCollator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace platform {

namespace {

// Deleter for GObjects whose reference the caller owns; GPtr drops that reference when it leaves
// scope.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

// Unrefs each element and then frees the list nodes, which is what the owned lists from
// g_app_info_get_all and g_app_info_get_all_for_type need.
struct GListFree {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using AppList = std::unique_ptr<GList, GListFree>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};

// A null C string gives a null QString, so a missing id or name leaves the field empty.
QString text(const char* utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// Only the first name of a themed icon is kept; an icon of any other kind leaves iconName empty.
// isDefault holds only when a default id is given and equals this entry's id.
Application describe(GAppInfo* info, const char* defaultId)
{
    Application app;
    app.id = text(g_app_info_get_id(info));
    app.name = text(g_app_info_get_display_name(info));
    if (GIcon* icon = g_app_info_get_icon(info); icon && G_IS_THEMED_ICON(icon)) {
        const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
        if (names && names[0])
            app.iconName = text(names[0]);
    }
    app.isDefault = defaultId && app.id == text(defaultId);
    return app;
}

// Null when no desktop entry has that id.
GPtr<GDesktopAppInfo> appNamed(const QString& appId)
{
    return GPtr<GDesktopAppInfo>(g_desktop_app_info_new(appId.toUtf8().constData()));
}

// Writes only when the caller passed somewhere to put the message.
void say(QString* message, const QString& what)
{
    if (message)
        *message = what;
}

// The installed entry, or none with the message that says so.
GPtr<GDesktopAppInfo> installedApp(const QString& appId, QString* message)
{
    GPtr<GDesktopAppInfo> app = appNamed(appId);
    if (!app)
        say(message, QStringLiteral("The application \"%1\" is not installed.").arg(appId));
    return app;
}

// The reason GIO gives, with a full stop.
QString reasonOf(GError* error)
{
    // "No such file" becomes "No such file."; a null error or empty message stays empty.
    QString reason = error ? text(error->message) : QString();
    if (!reason.isEmpty() && !reason.endsWith(QLatin1Char('.')))
        reason += QLatin1Char('.');
    return reason;
}

GPtr<GFile> fileOf(const QByteArray& rawPath)
{
    // A path of raw bytes: GIO keeps them as they are, names need not be UTF-8.
    return GPtr<GFile>(g_file_new_for_path(rawPath.constData()));
}

}  // namespace

// Two passes feed one list: GIO's own list for the type, then every entry whose declared types
// cover it. `listed` keeps each id once, in the order it was first found.
std::vector<Application> applicationsForType(const QString& mimeType)
{
    std::vector<Application> result;
    if (mimeType.isEmpty())
        return result;
    const QByteArray type = mimeType.toUtf8();
    GPtr<GAppInfo> fallback(g_app_info_get_default_for_type(type.constData(), FALSE));
    // Borrowed from `fallback`, which lives until the function returns.
    const char* defaultId = fallback ? g_app_info_get_id(fallback.get()) : nullptr;
    QSet<QString> listed;
    auto add = [&](GAppInfo* info) {
        const QString id = text(g_app_info_get_id(info));
        if (listed.contains(id))
            return;
        // Entries that ask to be hidden from menus are left out, unless they are the type's
        // default.
        if (!g_app_info_should_show(info) && !(defaultId && g_strcmp0(g_app_info_get_id(info), defaultId) == 0))
            return;
        listed.insert(id);
        result.push_back(describe(info, defaultId));
    };
    const AppList forType(g_app_info_get_all_for_type(type.constData()));
    for (GList* node = forType.get(); node; node = node->next)
        add(G_APP_INFO(node->data));
    // GIO finds an entry's types through mimeinfo.cache, which only
    // update-desktop-database writes; an entry installed without it (by
    // hand, or in a folder nobody indexed) still names its types itself.
    const AppList all(g_app_info_get_all());
    for (GList* node = all.get(); node; node = node->next) {
        auto* info = G_APP_INFO(node->data);
        const char** types = g_app_info_get_supported_types(info);
        for (int i = 0; types && types[i]; ++i)
            if (g_content_type_is_a(type.constData(), types[i])) {
                add(info);
                break;
            }
    }
    // Moves the default to the front and keeps the others in discovery order. At most one entry
    // has isDefault, because ids are unique here.
    std::stable_partition(result.begin(), result.end(), [](const Application& app) { return app.isDefault; });
    return result;
}

// Only entries GIO says should be shown, sorted by display name with a case-insensitive,
// locale-aware collator.
std::vector<Application> allApplications()
{
    std::vector<Application> result;
    const AppList all(g_app_info_get_all());
    for (GList* node = all.get(); node; node = node->next) {
        auto* info = G_APP_INFO(node->data);
        if (g_app_info_should_show(info))
            result.push_back(describe(info, nullptr));
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(result.begin(), result.end(),
              [&](const Application& a, const Application& b) { return collator.compare(a.name, b.name) < 0; });
    return result;
}

Application defaultApplicationFor(const QString& mimeType)
{
    if (mimeType.isEmpty())
        return {};
    // FALSE: the default need not accept URIs.
    GPtr<GAppInfo> info(g_app_info_get_default_for_type(mimeType.toUtf8().constData(), FALSE));
    if (!info)
        return {};
    Application app = describe(info.get(), nullptr);
    app.isDefault = true;
    return app;
}

// An empty MIME type gets the same "not installed" message and ENOENT as an unknown id. A failure
// inside GIO gives EIO with GIO's reason.
int setDefaultApplication(const QString& appId, const QString& mimeType, QString* message)
{
    const GPtr<GDesktopAppInfo> app = appNamed(appId);
    if (!app || mimeType.isEmpty()) {
        say(message, QStringLiteral("The application \"%1\" is not installed.").arg(appId));
        return ENOENT;
    }
    GError* raw = nullptr;
    if (g_app_info_set_as_default_for_type(G_APP_INFO(app.get()), mimeType.toUtf8().constData(), &raw))
        return 0;
    // Takes ownership of `raw` so it is freed at scope end, after reasonOf has read it.
    const std::unique_ptr<GError, GErrorFree> error(raw);
    say(message, QStringLiteral("\"%1\" could not be made the application for %2: %3")
                     .arg(text(g_app_info_get_display_name(G_APP_INFO(app.get()))), mimeType, reasonOf(raw)));
    return EIO;
}

// Looks for an action whose id or translated name is "print", ignoring case. It returns the id,
// which launchApplicationAction turns into the "Desktop Action <id>" group name.
QString printActionOf(const QString& appId)
{
    const GPtr<GDesktopAppInfo> app = appNamed(appId);
    if (!app)
        return {};
    const gchar* const* actions = g_desktop_app_info_list_actions(app.get());
    for (int i = 0; actions && actions[i]; ++i) {
        const QString id = text(actions[i]);
        // The action name is a newly allocated string, freed once it has been copied.
        gchar* shown = g_desktop_app_info_get_action_name(app.get(), actions[i]);
        const QString name = text(shown);
        g_free(shown);
        if (id.compare(QLatin1String("print"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("print"), Qt::CaseInsensitive) == 0)
            return id;
    }
    return {};
}

// An unknown id gives ENOENT with a message. An empty path or one with a NUL byte gives EINVAL and
// sets no message. Failure to start gives ENOEXEC.
int launchApplication(const QString& appId, const QByteArray& rawPath, QString* message)
{
    const GPtr<GDesktopAppInfo> app = installedApp(appId, message);
    if (!app)
        return ENOENT;
    if (rawPath.isEmpty() || rawPath.contains('\0'))
        return EINVAL;
    const GPtr<GFile> file = fileOf(rawPath);
    // A one-node GList on the stack; the GFile stays owned by `file`.
    GList files{file.get(), nullptr, nullptr};
    GError* raw = nullptr;
    const GPtr<GAppLaunchContext> context(g_app_launch_context_new());
    if (g_app_info_launch(G_APP_INFO(app.get()), &files, context.get(), &raw))
        return 0;
    const std::unique_ptr<GError, GErrorFree> error(raw);
    say(message, QStringLiteral("%1 could not be started: %2")
                     .arg(text(g_app_info_get_display_name(G_APP_INFO(app.get()))), reasonOf(raw)));
    return ENOEXEC;
}

int launchApplicationAction(const QString& appId, const QString& action, const QByteArray& rawPath,
                            QString* message)
{
    const GPtr<GDesktopAppInfo> app = installedApp(appId, message);
    if (!app)
        return ENOENT;
    if (rawPath.isEmpty() || rawPath.contains('\0'))
        return EINVAL;
    const QString shownName = text(g_app_info_get_display_name(G_APP_INFO(app.get())));
    // GIO starts an action without files; the action's own Exec line says
    // where the document goes, so it is read from the entry.
    GKeyFile* keys = g_key_file_new();
    const std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> keyFile(keys, &g_key_file_free);
    gchar* exec = nullptr;
    // For the action "Print" this is "Desktop Action Print".
    const QByteArray group = "Desktop Action " + action.toUtf8();
    // A file that fails to load or a group without Exec leaves `exec` null, which is reported as
    // no command.
    if (g_key_file_load_from_file(keys, g_desktop_app_info_get_filename(app.get()), G_KEY_FILE_NONE, nullptr))
        exec = g_key_file_get_string(keys, group.constData(), "Exec", nullptr);
    gint argc = 0;
    gchar** argv = nullptr;
    // Splits the Exec line by shell quoting rules into argc/argv, which are freed by g_strfreev
    // below.
    const bool parsed = exec && g_shell_parse_argv(exec, &argc, &argv, nullptr);
    g_free(exec);
    if (!parsed) {
        // For example "Editor has no command to print a document."
        say(message, QStringLiteral("%1 has no command to %2 a document.").arg(shownName, action.toLower()));
        return ENOEXEC;
    }
    const GPtr<GFile> file = fileOf(rawPath);
    gchar* uri = g_file_get_uri(file.get());
    GPtrArray* args = g_ptr_array_new_with_free_func(g_free);
    bool placed = false;
    // Only arguments that are exactly a field code are replaced. %f and %F become the raw path, %u
    // and %U the file URI, and other two-character codes are dropped. In any other argument only
    // "%%" is undone, so "50%%" becomes "50%".
    for (gint i = 0; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "%f" || arg == "%F") {
            g_ptr_array_add(args, g_strdup(rawPath.constData()));
            placed = true;
        } else if (arg == "%u" || arg == "%U") {
            g_ptr_array_add(args, g_strdup(uri));
            placed = true;
        } else if (arg.size() == 2 && arg[0] == '%') {
            // %i, %c, %k and the deprecated codes stand for nothing here.
        } else {
            g_ptr_array_add(args, g_strdup(QByteArray(arg).replace("%%", "%").constData()));
        }
    }
    // With no file code in the line, the path is appended as the last argument.
    if (!placed)
        g_ptr_array_add(args, g_strdup(rawPath.constData()));
    // g_spawn_async needs a null-terminated argv.
    g_ptr_array_add(args, nullptr);
    g_strfreev(argv);
    g_free(uri);
    GError* raw = nullptr;
    // G_SPAWN_SEARCH_PATH lets a bare program name be found on PATH, and the child's stdout is
    // discarded. The child is not waited for.
    const bool started = g_spawn_async(nullptr, reinterpret_cast<gchar**>(args->pdata), nullptr,
                                       GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL),
                                       nullptr, nullptr, nullptr, &raw);
    g_ptr_array_unref(args);
    if (started)
        return 0;
    const std::unique_ptr<GError, GErrorFree> error(raw);
    say(message, QStringLiteral("%1 could not be started: %2").arg(shownName, reasonOf(raw)));
    return ENOEXEC;
}

}  // namespace platform
