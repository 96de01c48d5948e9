/*
 * These tests drive FileSystemFolder over real temporary trees: listing with flags and hidden
 * rules, attribute queries, byte-exact round trips of non-UTF-8 names, paths longer than PATH_MAX,
 * find data tied to a live listing, neutral answers for vanished objects, ordering, renaming,
 * detail columns and refusal of malformed item bytes. Each test builds its tree on disk, makes a
 * folder with nstest::folderAt, and reads the items back through children, nameOf and findChild.
 * Tests that change the disk after listing check which facts come from the listing and which come
 * from the path.
 */
#include "FileOperationTestSupport.h"
#include "NamespaceFixture.h"
#include "TestEnvironment.h"

#include "platform/namespace/Namespace.h"
#include "platform/namespace/ShellConstants.h"
#include "platform/posix/FileNameCodec.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using nstest::children;
using nstest::folderAt;
using nstest::nameOf;

namespace {

// With folders, non-folders and hidden entries all requested, a listing returns every entry in the
// directory.
constexpr std::uint32_t kAll = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN;

// This is a linear search by in-folder display name. It returns a pointer owned by items, which is
// valid only while that vector lives, or null when no item has the name.
const ItemIdList* findChild(ShellFolder& folder, const std::vector<IdListPtr>& items, const QString& name)
{
    for (const auto& item : items)
        if (nameOf(folder, item.get()) == name)
            return item.get();
    return nullptr;
}

}  // namespace

TEST(NamespaceFileNames, RoundTripEveryByteString)
{
    const QByteArray cases[] = {
        "plain.txt",
        "gr\xc3\xbc\xc3\x9f" "e",              // valid UTF-8
        "\xf0\x9f\x98\x80 smile",               // 4-byte sequence
        "latin1-\xe9t\xe9",                     // invalid continuation
        "\xff\xfe",                             // never valid
        "over\xc0\xaflong",                     // overlong '/'
        "\xed\xa0\x80surrogate",                // UTF-8 of a surrogate
        "cut\xe2\x82",                          // truncated at the end
        "\xed\xb2\x80",                         // bytes that look like an escape
    };
    for (const QByteArray& raw : cases) {
        // Decoding and then encoding must give back the exact bytes for every case, valid or not;
        // the hex dump names the failing case.
        const QString decoded = decodeFileName(raw);
        EXPECT_EQ(encodeFileName(decoded), raw) << raw.toHex().constData();
        // The round trip through QString tells valid UTF-8 from invalid, and only valid input is
        // required to decode the usual way.
        if (QString::fromUtf8(raw).toUtf8() == raw) {  // valid UTF-8 decodes as usual
            EXPECT_EQ(decoded, QString::fromUtf8(raw));
        }
    }
    // Two different invalid bytes must decode to different strings, or encoding could not tell
    // them apart again.
    EXPECT_NE(decodeFileName(QByteArray("\xe9")), decodeFileName(QByteArray("\xe8")));
}

TEST(NamespaceFileSystem, ListsEntriesWithFlagsAndHiddenRules)
{
    testenv::TempTree tree;
    tree.createFile("doc.txt", "hello");
    tree.createFile(".dotfile");
    tree.createFile("secret.txt");
    // .hidden lists names one per line, which hides secret.txt and sub-listed; .hidden itself is
    // hidden for its leading dot.
    tree.createFile(".hidden", "secret.txt\nsub-listed\n");
    tree.createDir("sub");
    tree.createDir("sub-listed");
    // link-to-dir has the relative target sub, dangling points at nothing, and loop points at
    // itself.
    ASSERT_EQ(::symlink("sub", QFile::encodeName(tree("link-to-dir")).constData()), 0);
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(tree("dangling")).constData()), 0);
    ASSERT_EQ(::symlink("loop", QFile::encodeName(tree("loop")).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree("pipe")).constData(), 0600), 0);

    auto folder = folderAt(tree.path());
    const auto items = children(*folder, kAll);
    // The ten entries are four files, two directories, three links and the FIFO.
    ASSERT_EQ(items.size(), 10u);

    const struct {
        const char* name;
        std::uint32_t expected;
    } table[] = {
        {"doc.txt", 0},
        {".dotfile", SFGAO_HIDDEN},
        {"secret.txt", SFGAO_HIDDEN},
        {".hidden", SFGAO_HIDDEN},
        {"sub", SFGAO_FOLDER},
        {"sub-listed", SFGAO_FOLDER | SFGAO_HIDDEN},
        {"link-to-dir", SFGAO_FOLDER | SFGAO_LINK},
        {"dangling", SFGAO_LINK},
        {"loop", SFGAO_LINK},
        {"pipe", 0},
    };
    // SFGAO_FILESYSTEM is in the mask and is added to every expected row, so each entry must carry
    // it; all bits outside the mask are ignored.
    const std::uint32_t mask = SFGAO_FOLDER | SFGAO_LINK | SFGAO_HIDDEN | SFGAO_FILESYSTEM;
    for (const auto& row : table) {
        const ItemIdList* item = findChild(*folder, items, QString::fromLatin1(row.name));
        ASSERT_TRUE(item) << row.name;
        EXPECT_EQ(folder->attributesOf(item, mask) & mask, row.expected | SFGAO_FILESYSTEM) << row.name;
    }

    // Without INCLUDEHIDDEN, the hidden folder sub-listed drops out and link-to-dir counts as a
    // folder. Among non-folders the three hidden files drop out, while dangling and loop stay.
    EXPECT_EQ(nstest::sortedNames(*folder, SHCONTF_FOLDERS), QStringList({"link-to-dir", "sub"}));
    EXPECT_EQ(nstest::sortedNames(*folder, SHCONTF_NONFOLDERS),
              QStringList({"dangling", "doc.txt", "loop", "pipe"}));

    // Asking for disk facts of a FIFO never opens it (this would block).
    const ItemIdList* pipe = findChild(*folder, items, "pipe");
    // These bits ask for facts from the disk. The call must return at all, since an open on the
    // FIFO would hang the test, and some bit must be set.
    EXPECT_NE(folder->attributesOf(pipe, SFGAO_COMPRESSED | SFGAO_ENCRYPTED | SFGAO_VALIDATE), 0u);
}

TEST(NamespaceFileSystem, HasSubfolderIsAnsweredOnRequest)
{
    testenv::TempTree tree;
    tree.createDir("withSub/inner");
    tree.createFile("flat/file");
    auto folder = folderAt(tree.path());
    const auto items = children(*folder, kAll);
    // withSub holds a directory and flat holds only a file, so only withSub reports a subfolder.
    EXPECT_TRUE(folder->attributesOf(findChild(*folder, items, "withSub"), SFGAO_HASSUBFOLDER) & SFGAO_HASSUBFOLDER);
    EXPECT_FALSE(folder->attributesOf(findChild(*folder, items, "flat"), SFGAO_HASSUBFOLDER) & SFGAO_HASSUBFOLDER);
}

TEST(NamespaceFileSystem, NonUtf8NamesListParseBackAndKeepTheirBytes)
{
    testenv::TempTree tree;
    // The path is built as bytes because 0xe9 and 0xff are not valid UTF-8 on their own.
    const QByteArray raw = QFile::encodeName(tree.path()) + "/caf\xe9-\xff.txt";
    {
        // The file is created with open on the byte path, so its name on disk is exactly those
        // bytes.
        const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    auto folder = folderAt(tree.path());
    const auto items = children(*folder, kAll);
    ASSERT_EQ(items.size(), 1u);

    const QString name = nameOf(*folder, items[0].get());
    IdListPtr parsed;
    // The display name must parse back to an item that compares equal to the listed one.
    ASSERT_EQ(folder->parseDisplayName(name, parsed), 0);
    EXPECT_EQ(folder->compareIds(0, parsed.get(), items[0].get()), 0);
    // The parsing name is the full path, and it must encode back to the raw bytes.
    EXPECT_EQ(encodeFileName(nameOf(*folder, items[0].get(), SHGDN_FORPARSING)), raw);

    FindData data;
    ASSERT_EQ(folder->findDataOf(parsed.get(), data), 0);
    EXPECT_EQ(data.rawName, QByteArray("caf\xe9-\xff.txt"));
    ::unlink(raw.constData());  // QTemporaryDir's lossy names cannot remove it
}

TEST(NamespaceFileSystem, PathsLongerThanPathMaxWork)
{
    testenv::TempTree tree;
    // Each level adds 201 bytes ("/" plus 200), and the loop stops once the path is at least 600
    // bytes past PATH_MAX. With a PATH_MAX of 4096 and a 20-byte temporary path, that takes 24
    // levels.
    const QByteArray component(200, 'd');
    QByteArray path = QFile::encodeName(tree.path());
    // Every level is made and opened relative to the previous descriptor, because calls that take
    // the whole path fail past PATH_MAX.
    int dirFd = ::open(path.constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dirFd, 0);
    // chain holds each parent's descriptor. Since every level has the same name, unlinkat(parent,
    // component) removes that parent's child.
    std::vector<int> chain;  // descriptors of every level, for the clean-up
    auto cleanUp = [&] {
        // QTemporaryDir cannot remove what it cannot reach by path.
        ::unlinkat(dirFd, "deep.txt", 0);
        // Going in reverse removes the deepest directory first, as a directory must be empty
        // before it can be removed.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            ::unlinkat(*it, component.constData(), AT_REMOVEDIR);
        for (int fd : chain)
            ::close(fd);
        ::close(dirFd);
    };
    while (path.size() < PATH_MAX + 600) {
        ASSERT_EQ(::mkdirat(dirFd, component.constData(), 0755), 0);
        const int next = ::openat(dirFd, component.constData(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(next, 0);
        // The parent goes into chain; dirFd ends as the deepest directory and is closed on its
        // own.
        chain.push_back(dirFd);
        dirFd = next;
        path += "/" + component;
    }
    const int fileFd = ::openat(dirFd, "deep.txt", O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fileFd, 0);
    ASSERT_EQ(::write(fileFd, "12345", 5), 5);
    ::close(fileFd);
    // The guard runs cleanUp when the test body is left, including the early return of a failing
    // ASSERT after this point.
    struct Guard {
        std::function<void()> run;
        ~Guard() { run(); }
    } guard{cleanUp};

    auto folder = folderAt(decodeFileName(path));
    const auto items = children(*folder, kAll);
    ASSERT_EQ(items.size(), 1u);
    FindData data;
    ASSERT_EQ(folder->findDataOf(items[0].get(), data), 0);
    EXPECT_EQ(data.size, 5);

    // And from the top: the whole path parses, one item per component.
    auto top = folderAt(tree.path());
    IdListPtr parsed;
    const QByteArray relative = path.mid(QFile::encodeName(tree.path()).size() + 1) + "/deep.txt";
    ASSERT_EQ(top->parseDisplayName(decodeFileName(relative), parsed), 0);
    // The component count is the number of "/" plus one; for 24 levels that is 24 directories plus
    // deep.txt, or 25 items.
    EXPECT_EQ(idListCount(parsed.get()), int(relative.count('/')) + 1);
}

TEST(NamespaceFileSystem, FindDataComesFromTheListedDirectoryOnlyWhileTheListingLives)
{
    testenv::TempTree tree;
    tree.createDir("dir");
    tree.createFile("dir/a.txt", QByteArray(10, 'x'));
    auto folder = folderAt(tree("dir"));
    RefPtr<IdListEnumerator> enumerator;
    // Holding the enumerator keeps the listing alive across the rename below.
    ASSERT_EQ(folder->enumObjects(kAll, enumerator), 0);
    ASSERT_TRUE(enumerator);
    IdListPtr item = enumerator->next();
    ASSERT_TRUE(item);
    // The folder's path now names another directory with another a.txt.
    ASSERT_EQ(::rename(QFile::encodeName(tree("dir")).constData(), QFile::encodeName(tree("old")).constData()), 0);
    tree.createDir("dir");
    tree.createFile("dir/a.txt", QByteArray(2000, 'y'));

    FindData data;
    ASSERT_EQ(folder->findDataOf(item.get(), data), 0);
    // The size comes from the directory as it was listed, not from the path.
    EXPECT_EQ(data.size, 10);  // the entry that was listed
    enumerator.reset();
    ASSERT_EQ(folder->findDataOf(item.get(), data), 0);
    // Dropping the enumerator ends the listing, so the lookup goes by path and finds 2000.
    EXPECT_EQ(data.size, 2000);  // the listing is over: the path decides again
}

TEST(NamespaceFileSystem, VanishedObjectsAnswerNeutralValues)
{
    testenv::TempTree tree;
    tree.createFile("gone.txt", "data");
    tree.createDir("gone-dir");
    auto folder = folderAt(tree.path());
    const auto items = children(*folder, kAll);
    ASSERT_EQ(items.size(), 2u);
    QFile::remove(tree("gone.txt"));
    QDir(tree("gone-dir")).removeRecursively();

    for (const auto& item : items) {
        // Both items were listed before removal, and now report no validity or read-only bits.
        EXPECT_EQ(folder->attributesOf(item.get(), SFGAO_VALIDATE | SFGAO_READONLY), 0u);
        ShellDetails size;
        // Column 1 is Size: the call still succeeds, but with empty text.
        EXPECT_EQ(folder->detailsOf(item.get(), 1, size), 0);
        EXPECT_TRUE(size.text.text.isEmpty());
        FindData data;
        EXPECT_EQ(folder->findDataOf(item.get(), data), ENOENT);
    }
    // Binding the vanished folder works; listing it is empty and says why.
    RefPtr<ShellFolder> sub;
    const ItemIdList* dir = findChild(*folder, items, "gone-dir");
    // Binding succeeds for the removed folder. Its listing returns ENOENT, but still hands out an
    // enumerator that yields nothing.
    ASSERT_EQ(folder->bindToObject(dir, sub), 0);
    RefPtr<IdListEnumerator> enumerator;
    EXPECT_EQ(sub->enumObjects(kAll, enumerator), ENOENT);
    ASSERT_TRUE(enumerator);
    EXPECT_FALSE(enumerator->next());
}

TEST(NamespaceFileSystem, UnreadableFolderListsEmpty)
{
    // Root reads any folder: the listing runs as the normal user, in a tree
    // it can reach.
    fotest::UserTree tree;
    ASSERT_TRUE(tree.isValid());
    ASSERT_TRUE(QDir().mkpath(tree("locked")));
    ASSERT_TRUE(fotest::writeRaw(QFile::encodeName(tree("locked/inside.txt")), "x"));
    fotest::giveToNormalUser(tree.path());
    // Mode 0 takes every permission away, including the owner's.
    ASSERT_EQ(::chmod(QFile::encodeName(tree("locked")).constData(), 0), 0);
    // user stays alive until the end of the test, so the listing below runs as the normal user.
    const fotest::AsNormalUser user;
    ASSERT_TRUE(fotest::AsNormalUser::inEffect());
    auto folder = folderAt(tree("locked"));
    RefPtr<IdListEnumerator> enumerator;
    // The refused listing behaves like a vanished folder: the error code plus an empty enumerator.
    EXPECT_EQ(folder->enumObjects(kAll, enumerator), EACCES);
    ASSERT_TRUE(enumerator);
    EXPECT_FALSE(enumerator->next());
}

TEST(NamespaceFileSystem, CompareIdsOrdersFoldersFirstNaturallyAndExactly)
{
    testenv::TempTree tree;
    for (const char* name : {"file9", "file10", "a", "A"})
        tree.createFile(name);
    tree.createDir("zdir");
    auto folder = folderAt(tree.path());
    const auto items = children(*folder, kAll);
    auto item = [&](const char* name) { return findChild(*folder, items, QString::fromLatin1(name)); };

    const struct {
        const char* first;
        const char* second;
    } ordered[] = {{"zdir", "a"}, {"file9", "file10"}, {"a", "file9"}};
    for (const auto& row : ordered) {
        EXPECT_LT(folder->compareIds(0, item(row.first), item(row.second)), 0) << row.first << " " << row.second;
        EXPECT_GT(folder->compareIds(0, item(row.second), item(row.first)), 0) << row.first << " " << row.second;
    }
    // Case differs: different objects, so never 0, and antisymmetric.
    const int order = folder->compareIds(0, item("a"), item("A"));
    EXPECT_NE(order, 0);
    EXPECT_EQ(folder->compareIds(0, item("A"), item("a")), -order);
    // The same entry parsed again (its item carries other cached facts) is equal.
    IdListPtr again;
    ASSERT_EQ(folder->parseDisplayName("file10", again), 0);
    // The parsed item carries other cached facts, yet it must compare equal under both column 0
    // and column 1, so the comparison goes by the entry.
    EXPECT_EQ(folder->compareIds(0, again.get(), item("file10")), 0);
    EXPECT_EQ(folder->compareIds(1, again.get(), item("file10")), 0);
}

TEST(NamespaceFileSystem, RenameNeverReplacesAndRejectsBadNames)
{
    testenv::TempTree tree;
    tree.createFile("old.txt", "1");
    tree.createFile("taken.txt", "2");
    auto folder = folderAt(tree.path());
    IdListPtr old;
    ASSERT_EQ(folder->parseDisplayName("old.txt", old), 0);

    // Empty names, ".", ".." and any name containing "/" are refused with EINVAL before the disk
    // is touched.
    for (const char* bad : {"", ".", "..", "a/b"})
        EXPECT_EQ(folder->setNameOf(old.get(), QString::fromLatin1(bad), 0, nullptr), EINVAL) << bad;
    // An existing target gives EEXIST, and taken.txt keeps its 1-byte content.
    EXPECT_EQ(folder->setNameOf(old.get(), "taken.txt", 0, nullptr), EEXIST);
    EXPECT_EQ(QFile(tree("taken.txt")).size(), 1);

    IdListPtr renamed;
    // The new item comes back through the last argument; null is accepted there when no item is
    // wanted.
    ASSERT_EQ(folder->setNameOf(old.get(), "new.txt", 0, &renamed), 0);
    EXPECT_EQ(nameOf(*folder, renamed.get()), "new.txt");
    EXPECT_TRUE(QFile::exists(tree("new.txt")));
    EXPECT_FALSE(QFile::exists(tree("old.txt")));
}

TEST(NamespaceFileSystem, DetailsColumnsAndDefaults)
{
    testenv::TempTree tree;
    tree.createFile("data.bin", QByteArray(3000, 'x'));
    auto folder = folderAt(tree.path());
    const QStringList expected = {"Name", "Size", "Type", "Date modified", "Date created", "Date accessed",
                                  "Permissions", "Owner", "In Folder"};
    // There are nine columns, and a null item asks for a column's header.
    ASSERT_EQ(folder->columnCount(), expected.size());
    for (int column = 0; column < expected.size(); ++column) {
        ShellDetails header;
        ASSERT_EQ(folder->detailsOf(nullptr, column, header), 0);
        EXPECT_EQ(header.text.text, expected[column]);
        std::uint32_t state = 0;
        ASSERT_EQ(folder->defaultColumnState(column, state), 0);
        // Only the first four columns (Name, Size, Type, Date modified) are shown by default.
        EXPECT_EQ(bool(state & SHCOLSTATE_ONBYDEFAULT), column < 4) << column;
    }
    IdListPtr item;
    ASSERT_EQ(folder->parseDisplayName("data.bin", item), 0);
    ShellDetails size;
    folder->detailsOf(item.get(), 1, size);
    // Size is right-aligned with non-empty formatted text, while detailsEx gives the raw byte
    // count.
    EXPECT_EQ(size.format, LVCFMT_RIGHT);
    EXPECT_FALSE(size.text.text.isEmpty());
    QVariant bytes;
    ASSERT_EQ(folder->detailsEx(item.get(), sizeColumnId(), bytes), 0);
    EXPECT_EQ(bytes.toLongLong(), 3000);
    ShellDetails location;
    // Column 8, In Folder, shows the folder's own path.
    folder->detailsOf(item.get(), 8, location);
    EXPECT_EQ(location.text.text, tree.path());
}

TEST(NamespaceFileSystem, ForeignItemBytesAreRejected)
{
    testenv::TempTree tree;
    tree.createFile("x");
    auto folder = folderAt(tree.path());
    const char escape[] = "F\0\0\0../../etc";  // a name that would climb out of the folder
    // sizeof minus one drops only the terminating NUL and keeps the embedded zero bytes.
    IdListPtr bad(idListMakeItem(escape, sizeof escape - 1));
    IdListPtr dotdot(idListMakeItem("F\x01\x04\0..", 6));
    RefPtr<ShellFolder> bound;
    // For both malformed items, attributes are 0 and binding and naming give EINVAL.
    for (const ItemIdList* item : {bad.get(), dotdot.get()}) {
        EXPECT_EQ(folder->attributesOf(item, SFGAO_FOLDER), 0u);
        EXPECT_EQ(folder->bindToObject(item, bound), EINVAL);
        StrRet name;
        EXPECT_EQ(folder->displayNameOf(item, SHGDN_FORPARSING, name), EINVAL);
    }
}

TEST(NamespaceFileSystem, AFolderPathTakenAtItsWordMatchesTheParsedOne)
{
    testenv::TempTree tree;
    tree.createDir("Records/Order 7");
    const QByteArray path = encodeFileName(tree("Records/Order 7"));
    IdListPtr parsed, taken;
    ASSERT_EQ(parseAbsolutePath(path, parsed), 0);
    // The path text, with a trailing "/./", must give the same path back as the parsed one and the
    // same number of items.
    ASSERT_EQ(folderIdListFromPath(path + "/./", taken), 0);
    EXPECT_EQ(filePathOfIdList(taken.get()), path);
    EXPECT_EQ(idListCount(taken.get()), idListCount(parsed.get()));
    // The same objects by name: a folder the listing finds is the one shown.
    FileItemView a, b;
    ASSERT_TRUE(readFileItem(idListLast(parsed.get()), a));
    ASSERT_TRUE(readFileItem(idListLast(taken.get()), b));
    // The last items match by name bytes, and the item taken from the path text is marked as a
    // folder.
    EXPECT_EQ(a.nameBytes(), b.nameBytes());
    EXPECT_TRUE(b.isFolder());

    // Nothing is asked of the disk: a folder that is not there still gets
    // its list (its listing says it is gone), a relative path none.
    EXPECT_EQ(folderIdListFromPath(path + "/not yet", taken), 0);
    EXPECT_EQ(filePathOfIdList(taken.get()), path + "/not yet");
    EXPECT_EQ(folderIdListFromPath("relative/path", taken), EINVAL);
}
