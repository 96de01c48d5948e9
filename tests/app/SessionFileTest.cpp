// The session file: what the window keeps between runs comes back exactly,
// and a file that is not a session of ours is passed over with one line.
#include "app/session/SessionFile.h"
#include "platform/posix/FileNameCodec.h"

#include "TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace app;

namespace {

// Sets an environment variable for one scope (unset with a null value).
class ScopedEnv {
public:
    // The constructor records whether the variable was set, as well as its old bytes, before
    // changing it, because qgetenv returns the same empty bytes for "unset" and "set to nothing".
    ScopedEnv(const char* name, const char* value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        // A null value unsets the variable instead of setting it empty, which is how the
        // state-home cases reach the fallback under the home folder.
        value ? qputenv(name, value) : qunsetenv(name);
    }
    // Restores the state from before: the old bytes go back if the variable was set, otherwise it
    // is unset again.
    ~ScopedEnv() { m_had ? qputenv(m_name, m_old) : qunsetenv(m_name); }

private:
    // Only the pointer is kept, so the name must outlive this object; the callers pass literals.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// What the process wrote on stderr while `run` ran.
QByteArray stderrOf(const std::function<void()>& run)
{
    // Redirects descriptor 2 into a file in a temporary tree while run executes, then restores it
    // and returns what the file holds.
    testenv::TempTree tree;
    const QString path = tree("stderr");
    // Flushes first so that output already buffered goes to the real stderr and not into the
    // capture.
    std::fflush(stderr);
    // Keeps a duplicate of the original stderr so dup2 can put it back after run.
    const int saved = ::dup(2);
    FILE* sink = std::fopen(QFile::encodeName(path).constData(), "w");
    ::dup2(::fileno(sink), 2);
    run();
    // Flushes again before the switch back, or text that run left in the buffer would land on the
    // real stderr and be missing here.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(sink);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    // Returns empty bytes when run wrote nothing; the missing-file case compares against exactly
    // that.
    return file.readAll();
}

// A name whose bytes are no UTF-8 (Latin-1 "Müller"), as the file system holds it.
const QString kLatin1Name = platform::decodeFileName(QByteArray("M\xfcller 7%"));

// Three panels that differ in view, sort, column widths and selection; their widths 0.25, 0.35 and
// 0.4 add up to 1, since widths are kept as fractions (1.5 is refused below).
Session threePanels()
{
    const QString root = QStringLiteral("/srv/VantrelFD");
    Session s;
    s.window = QRect(40, 30, 1200, 800);
    s.maximized = true;
    // Index 2 is the last valid one for three panels; 3 is refused in the damaged-contents test.
    s.activePanel = 2;
    // The shown folder lies inside the record, which sessionFromJson requires: a folder outside
    // the record or merely sharing its prefix is refused.
    s.panels.append({root + "/Order 1234", "Order 1234", root + "/Order 1234/Drawings", 0.25, PanelView::Details,
                     2, true, {220, 80, 120, 140}, {"Plan.txt", "Old"}});
    s.panels.append({root + "/Marlo (3241)", "Company Marlo", root + "/Marlo (3241)", 0.35, PanelView::Thumbnails,
                     0, false, {}, {}});
    // The third panel puts the non-UTF-8 name into the record, title, folder and selection,
    // together with a space, "+" and "%", which must survive the escaping records use in the file
    // (seen below as "%20").
    s.panels.append({root + "/" + kLatin1Name, kLatin1Name, root + "/" + kLatin1Name + "/a b", 0.4, PanelView::List,
                     1, false, {100}, {kLatin1Name + ".txt", "+ 100%.pdf"}});
    return s;
}

}  // namespace

TEST(SessionFileTest, ASessionComesBackExactlyWithNamesThatAreNoUtf8)
{
    testenv::TempTree tree;
    // Two folder levels above the file do not exist yet, so writeSession has to create them.
    const QString path = tree("state/deeper/vantrelfd/session.json");
    const Session saved = threePanels();
    QString error;
    ASSERT_TRUE(writeSession(saved, path, &error)) << error.toStdString();

    // The folders it made are the user's alone.
    struct stat st {};
    // Only the permission bits are compared: 0700 is read, write and search for the owner and
    // nothing for group or others.
    ASSERT_EQ(::stat(QFile::encodeName(tree("state/deeper")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const std::optional<Session> read = readSession(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, saved);
    // Compares bytes through encodeFileName, so a name that came back as an equal-looking QString
    // but with different bytes would fail here.
    EXPECT_EQ(platform::encodeFileName(read->panels[2].record), "/srv/VantrelFD/M\xfcller 7%");

    // Saved again, the file is replaced, not appended to.
    Session fewer = saved;
    // After the last panel is removed, activePanel 2 would point past the panels and be refused,
    // so it is reset to 0.
    fewer.panels.removeLast();
    fewer.activePanel = 0;
    ASSERT_TRUE(writeSession(fewer, path, &error));
    // Had the second write appended, the file would hold two JSON documents and would not read
    // back as fewer.
    EXPECT_EQ(readSession(path), fewer);
}

TEST(SessionFileTest, TheFileLivesInTheStateHome)
{
    const QString home = testenv::home();
    struct Case {
        const char* stateHome;  // null: unset
        QString expected;
    } cases[] = {
        {"/var/lib/someone/state", "/var/lib/someone/state/vantrelfd/session.json"},
        {"/var/lib/someone/state/", "/var/lib/someone/state/vantrelfd/session.json"},
        {nullptr, home + "/.local/state/vantrelfd/session.json"},
        // A relative value is to be ignored.
        {"relative/state", home + "/.local/state/vantrelfd/session.json"},
    };
    // A new ScopedEnv for each case restores the variable before the next case sets it.
    for (const Case& c : cases) {
        ScopedEnv env("XDG_STATE_HOME", c.stateHome);
        EXPECT_EQ(sessionFilePath(), c.expected) << (c.stateHome ? c.stateHome : "(unset)");
    }
}

TEST(SessionFileTest, DamagedOrForeignContentsAreRefused)
{
    // The baseline is threePanels serialised, so each edit below breaks exactly one thing in a
    // session known to be valid.
    const QJsonObject good = QJsonDocument::fromJson(sessionToJson(threePanels())).object();
    // A null problem pointer is accepted; the baseline has to pass before any refusal means
    // anything.
    ASSERT_TRUE(sessionFromJson(QJsonDocument(good).toJson(), nullptr));

    using Edit = std::function<void(QJsonObject&)>;
    // Copies panel i out of the array, edits it and writes both back, because toArray and toObject
    // hand out copies, not references into root.
    auto panel = [](int i, const Edit& edit) -> Edit {
        return [i, edit](QJsonObject& root) {
            QJsonArray panels = root["panels"].toArray();
            QJsonObject p = panels[i].toObject();
            edit(p);
            panels[i] = p;
            root["panels"] = panels;
        };
    };
    auto set = [](const char* key, QJsonValue value) -> Edit {
        return [key, value](QJsonObject& o) { o[QLatin1String(key)] = value; };
    };
    // Same copy-edit-write-back as for panels, applied to the nested "window" object.
    auto window = [](const char* key, QJsonValue value) -> Edit {
        return [key, value](QJsonObject& root) {
            QJsonObject w = root["window"].toObject();
            w[QLatin1String(key)] = value;
            root["window"] = w;
        };
    };
    const struct {
        const char* what;
        Edit edit;
    } edits[] = {
        {"another version", set("version", 2)},
        {"no version", [](QJsonObject& o) { o.remove("version"); }},
        {"panels not a list", set("panels", QJsonObject{})},
        {"a panel not an object", set("panels", QJsonArray{1})},
        {"window width absurd", window("width", 1e12)},
        {"window height zero", window("height", 0)},
        {"window x a fraction", window("x", 10.5)},
        {"window x as text", window("x", "10")},
        {"maximized not a bool", window("maximized", 1)},
        {"active panel beyond the panels", set("activePanel", 3)},
        {"record relative", panel(0, set("record", "Order%201234"))},
        {"record not text", panel(0, set("record", 5))},
        {"record missing", panel(0, [](QJsonObject& p) { p.remove("record"); })},
        {"record with a raw non-ASCII character", panel(0, set("record", QString::fromUtf8("/srv/M\u00fcller")))},
        {"record with a broken escape", panel(0, set("record", "/srv/M%g1ller"))},
        {"record with an escape cut short", panel(0, set("record", "/srv/M%f"))},
        {"record with a NUL byte", panel(0, set("record", "/srv/a%00b"))},
        {"shown folder outside the record", panel(0, set("folder", "/srv/VantrelFD/Store"))},
        {"shown folder beside the record", panel(0, set("folder", "/srv/VantrelFD/Order%2012345"))},
        {"width zero", panel(0, set("width", 0))},
        {"width more than the window", panel(0, set("width", 1.5))},
        {"unknown view", panel(0, set("view", "gallery"))},
        {"sort column negative", panel(0, set("sortColumn", -1))},
        {"sort column absurd", panel(0, set("sortColumn", 100000))},
        {"sort direction not a bool", panel(0, set("sortDescending", "yes"))},
        {"column width negative", panel(0, set("columnWidths", QJsonArray{100, -5}))},
        {"column width absurd", panel(0, set("columnWidths", QJsonArray{1e9}))},
        {"selection not a list", panel(0, set("selection", "Plan.txt"))},
        {"selected name with a slash", panel(0, set("selection", QJsonArray{"../Plan.txt"}))},
        {"selected name dot-dot", panel(0, set("selection", QJsonArray{".."}))},
        {"selected name empty", panel(0, set("selection", QJsonArray{""}))},
    };
    for (const auto& e : edits) {
        // Each edit starts from a fresh copy of good, so damages never add up.
        QJsonObject root = good;
        e.edit(root);
        QString problem;
        EXPECT_FALSE(sessionFromJson(QJsonDocument(root).toJson(), &problem)) << e.what;
        // Every refusal must also say why; an empty problem text fails the case.
        EXPECT_FALSE(problem.isEmpty()) << e.what;
    }

    const QByteArray text = QJsonDocument(good).toJson();
    // Bytes that are no JSON object at all; the half-cut text breaks off in the middle of the
    // document.
    const struct {
        const char* what;
        QByteArray bytes;
    } raw[] = {
        {"empty", ""},
        {"cut off", text.left(text.size() / 2)},
        {"a list", "[]"},
        {"not UTF-8", QByteArray(text).replace("Drawings", "Dr\xe4wings")},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)},
    };
    for (const auto& r : raw) {
        QString problem;
        EXPECT_FALSE(sessionFromJson(r.bytes, &problem)) << r.what;
        EXPECT_FALSE(problem.isEmpty()) << r.what;
    }
}

TEST(SessionFileTest, ADamagedFileIsPassedOverWithOneLineAndNoFileWithNone)
{
    testenv::TempTree tree;
    // The file breaks off inside the panels array.
    const QString damaged = tree.createFile("session.json", "{\"version\": 1, \"panels\": [");
    std::optional<Session> read;
    const QByteArray said = stderrOf([&] { read = readSession(damaged); });
    EXPECT_FALSE(read);
    // Exactly one newline: a single line, not one per problem found.
    EXPECT_EQ(said.count('\n'), 1) << said.constData();
    // The path is searched for in its encoded bytes, as it appears on stderr.
    EXPECT_TRUE(said.contains(QFile::encodeName(damaged))) << said.constData();

    // A file that is missing is the normal first run: nothing is printed and nothing is read.
    EXPECT_EQ(stderrOf([&] { read = readSession(tree("none.json")); }), QByteArray());
    EXPECT_FALSE(read);
}

TEST(SessionFileTest, AWindowIsPlacedOnAScreen)
{
    // Two screens side by side: the first spans x 0 to 1280 and y 0 to 800, the second x 1280 to
    // 3200 and y 0 to 1080.
    const QList<QRect> screens{QRect(0, 0, 1280, 800), QRect(1280, 0, 1920, 1080)};
    const struct {
        QRect window, expected;
    } cases[] = {
        {QRect(100, 50, 900, 600), QRect(100, 50, 900, 600)},
        {QRect(1400, 100, 1000, 700), QRect(1400, 100, 1000, 700)},     // on the second screen
        {QRect(-300, -40, 900, 600), QRect(0, 0, 900, 600)},            // hanging off the top left
        {QRect(3000, 900, 900, 600), QRect(2300, 480, 900, 600)},       // off the second's bottom right
        {QRect(9000, 9000, 900, 600), QRect(380, 200, 900, 600)},       // a screen that is gone
        {QRect(100, 100, 1100, 3000), QRect(100, 0, 1100, 800)},        // taller than its screen
    };
    // Traces: (3000,900) is pulled in to 3200−900 = 2300 and 1080−600 = 480; (9000,9000) lands on
    // the first screen at 1280−900 = 380 and 800−600 = 200; a height of 3000 is cut to that
    // screen's 800, with y set to 0.
    for (const auto& c : cases)
        EXPECT_EQ(placeOnScreens(c.window, screens), c.expected) << c.window.x() << "," << c.window.y();
}
