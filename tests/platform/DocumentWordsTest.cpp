// Finding words in documents: each reader's text through findWords (plain
// text in its encodings, mail, PDF pages, office packages), the line of
// context, and the files that must cost only themselves: binary, damaged,
// hostile, unreadable, special, cancelled.
#include "DocumentFixtures.h"
#include "NormalUser.h"
#include "TestEnvironment.h"

#include "data/ZipWriter.h"
#include "platform/documents/ContentSearch.h"
#include "platform/documents/MailText.h"
#include "platform/documents/OfficeText.h"
#include "platform/documents/PdfText.h"
#include "platform/documents/TextDecoding.h"
#include "platform/text/TextServices.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <optional>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

using namespace doctest;
using platform::ContentHit;
using platform::findWords;

namespace {

// findWords expects words already folded, so every test word goes through foldForMatch first.
// Cases such as "MONTAG" or "kräne" depend on this to match text written in another case or
// without accents.
QStringList folded(const QStringList& words)
{
    QStringList out;
    for (const QString& w : words)
        out << platform::foldForMatch(w);
    return out;
}

// The outcome one case expects. page stays 0 when nothing is found or when the document has no
// pages or slides.
struct Expect {
    bool readable;
    bool found;
    int page = 0;
};

::testing::AssertionResult hits(const ContentHit& hit, const Expect& e)
{
    // A hit passes only when readable, found and page all agree and two derived rules hold. An
    // error text must exist exactly when the file was unreadable, and a context must exist exactly
    // when a word was found. For example, {true, false} needs readable, not found, page 0, an
    // empty error and an empty context.
    if (hit.readable == e.readable && hit.found == e.found && hit.page == e.page
        && hit.error.isEmpty() == e.readable && hit.context.isEmpty() == !e.found)
        return ::testing::AssertionSuccess();
    // The message prints every field, so a mismatch shows at once which one differed.
    return ::testing::AssertionFailure()
           << "readable " << hit.readable << " found " << hit.found << " page " << hit.page << " context \""
           << hit.context.toStdString() << "\" error \"" << hit.error.toStdString() << "\"";
}

class DocumentWords : public ::testing::Test {
protected:
    // Writes bytes under name in this test's tree and searches the resulting path. The name
    // matters: noreader.jpg holds plain text yet is reported unreadable.
    ContentHit find(const QString& name, const QByteArray& bytes, const QStringList& words)
    {
        return findWords(tree.createFile(name, bytes), folded(words));
    }
    // gtest builds the fixture anew for each test, so files from one test never meet another's.
    testenv::TempTree tree;
};

TEST_F(DocumentWords, PlainTextInItsEncodings)
{
    // Builds UTF-16 little-endian by hand: the FF FE byte order mark, then each code unit with its
    // low byte first.
    QByteArray utf16("\xFF\xFE");
    for (QChar c : QStringLiteral("Die Kräne kommen"))
        utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
    // The extension picks the reader, and found needs every word: every.log has crane but not
    // invoice, so it is readable but not found. binary.txt holds NUL bytes and is unreadable. The
    // html rows show entities decoded while tags, script and comments are not searched. In
    // lines.txt, line breaks and blank runs count as one space.
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList words;
        Expect expect;
    } cases[] = {
        {"utf8.txt", "Die Kr\xC3\xA4ne kommen am Montag.\n", {"krane", "MONTAG"}, {true, true}},
        {"latin1.txt", "Gr\xFC\xDF" "e vom Kran, Stra\xDF" "e 7\n", {"grüße", "STRAßE 7"}, {true, true}},
        {"windows.csv", "Preis;100 \x80\n", {"100 €"}, {true, true}},
        {"utf16.md", utf16, {"kräne"}, {true, true}},
        {"every.log", "crane booked\n", {"crane", "invoice"}, {true, false}},
        {"empty.txt", "", {"crane"}, {true, false}},
        {"binary.txt", QByteArray("\x7F" "ELF\x02\x01\x01\0\0\0crane", 16), {"crane"}, {false, false}},
        {"page.html", "<p>The <b>crane</b> &amp; hook</p><script>var invoice;</script><!-- roof -->",
         {"crane & hook"}, {true, true}},
        {"tags.html", "<p>The <b>crane</b> &amp; hook</p><script>var invoice;</script><!-- roof -->",
         {"invoice"}, {true, false}},
        {"comment.html", "<p>The crane</p><!-- roof -->", {"roof"}, {true, false}},
        {"lines.txt", "the crane\r\n\r\n   hire", {"crane hire"}, {true, true}},
        {"noreader.jpg", "crane", {"crane"}, {false, false}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(hits(find(c.name, c.bytes, c.words), c.expect)) << c.name;
}

TEST_F(DocumentWords, LongTextIsSearchedThroughItsChunksUpToTheBound)
{
    // Words far apart, beyond the matcher's chunks, and one past the bound.
    QByteArray text;
    // About 300 kB of filler comes before crane and 700 kB before invoice, so the two words fall
    // in different chunks, and the hit still needs both.
    while (text.size() < 300'000)
        text += "lorem ipsum dolor sit amet ";
    text += "crane ";
    while (text.size() < 700'000)
        text += "consectetur adipiscing elit ";
    text += "invoice ";
    // The words are given in the opposite of text order, and the context must surround invoice,
    // the first word asked for.
    const ContentHit hit = find("long.txt", text, {"invoice", "crane"});
    EXPECT_TRUE(hits(hit, {true, true}));
    EXPECT_TRUE(hit.context.contains(u"invoice"));

    // The text grows past 8 MiB plus 100 bytes, putting truck beyond the bound. The file still
    // counts as readable and crane is still there, yet truck is not found, so the hit is not
    // found.
    while (text.size() < (8 << 20) + 100)
        text += "consectetur adipiscing elit ";
    text += "truck";
    EXPECT_TRUE(hits(find("huge.txt", text, {"crane", "truck"}), {true, false}));
}

TEST_F(DocumentWords, ContextIsOneLineAroundTheFirstWord)
{
    // Twenty filler words, word0 to word19, take 130 characters. That puts crane far from both
    // ends, so the context is cut with an ellipsis on each side.
    QString filler;
    for (int i = 0; i < 20; ++i)
        filler += QStringLiteral("word%1 ").arg(i);
    // The first case shows blank lines, runs of spaces and tabs collapsing to single spaces. The
    // second keeps its whole short sentence, even though the first word asked for, friday, is at
    // the end.
    const struct {
        QString text;
        QStringList words;
        QString context;
    } cases[] = {
        {"Order 1234\n\n   The   crane\tarrives on Monday.\n", {"crane"}, "Order 1234 The crane arrives on Monday."},
        // Around the first word asked for, wherever the others are.
        {"Monday: crane. Crane again on Friday.", {"friday", "crane"}, "Monday: crane. Crane again on Friday."},
        {filler + "the crane hire " + filler, {"CRANE"},
         u"…word17 word18 word19 the crane hire word0 word1 word2 word3 word4 word5 word6…"_qs},
    };
    for (const auto& c : cases) {
        const ContentHit hit = find("context.txt", c.text.toUtf8(), c.words);
        EXPECT_EQ(hit.context, c.context) << c.text.toStdString() << " gave " << hit.context.toStdString();
        // Wherever the cut falls, the single context line stays at most 82 characters, ellipses
        // included.
        EXPECT_LE(hit.context.size(), 82);
    }
}

TEST_F(DocumentWords, MailHeadersAndBodyParts)
{
    // A quoted-printable plain part whose soft line break joins "Montag" and " ab", an HTML
    // alternative, an attachment, and a preamble and epilogue outside the parts. The cases below
    // find words only in the headers and the plain alternative.
    const QByteArray nested =
        "From: Hire Desk <desk@example.org>\r\n"
        "Subject: Booking\r\n"
        "MIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"outer\"\r\n\r\n"
        "preamble invoice\r\n"
        "--outer\r\n"
        "Content-Type: multipart/alternative; boundary=inner\r\n\r\n"
        "--inner\r\n"
        "Content-Type: text/plain; charset=utf-8\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
        "Der Kran f=C3=A4hrt am Montag=\r\n ab.\r\n"
        "--inner\r\n"
        "Content-Type: text/html; charset=utf-8\r\n\r\n"
        "<p>Der Kran f&auml;hrt am Montag ab. Richtfest!</p>\r\n"
        "--inner--\r\n"
        "--outer\r\n"
        "Content-Type: text/plain; name=\"invoice.txt\"\r\n"
        "Content-Disposition: attachment; filename=\"invoice.txt\"\r\n\r\n"
        "Invoice 4711 for the crane\r\n"
        "--outer--\r\n"
        "epilogue invoice\r\n";
    // Headers in encoded words of both B and Q form, and a body whose only part is HTML in Latin-1
    // under base64. That part is read as text with its tags dropped, so "<p>" is not found.
    const QByteArray htmlOnly =
        "Subject: =?UTF-8?B?S3LDpG5l?= =?utf-8?q?_f=C3=BCr_Montag?=\n"
        "To: =?iso-8859-1?Q?J=FCrgen?= <j@example.org>\n"
        "Content-Type: multipart/alternative; boundary=b\n\n"
        "--b\nContent-Type: text/html; charset=iso-8859-1\nContent-Transfer-Encoding: base64\n\n"
        + QByteArray("<html><body><p>Gr\xF6\xDF" "e &amp; Dank</p></body></html>").toBase64() + "\n--b--\n";
    // One part names an unknown charset, and another is a base64 part cut to 20 characters. Those
    // 20 characters decode to the first 15 bytes, "the roof beams ", which is enough for both
    // words to be found.
    const QByteArray cut =
        "Subject: cut\nContent-Type: multipart/mixed; boundary=x\n\n"
        "--x\nContent-Type: text/plain; charset=x-no-such-charset\n\ncaf\xE9 au lait\n"
        "--x\nContent-Type: text/plain\nContent-Transfer-Encoding: base64\n\n"
        + QByteArray("the roof beams arrive").toBase64().left(20);
    // A message/rfc822 part: the inner message's headers and body are searched like the outer
    // ones.
    const QByteArray forwarded =
        "Subject: Fwd\nContent-Type: multipart/mixed; boundary=f\n\n"
        "--f\nContent-Type: message/rfc822\n\nSubject: Scaffold\nFrom: site@example.org\n\nThe scaffold stays.\n--f--\n";
    // Multiparts inside multiparts, `levels` deep, the words at the bottom.
    const auto nestedMail = [](int levels) {
        // Starts from a plain part and wraps it once per level, with b0 innermost. With levels 2
        // the result is multipart b1 holding multipart b0 holding the text.
        QByteArray mail = "Content-Type: text/plain\n\nthe crane at the bottom\n";
        for (int level = 0; level < levels; ++level) {
            const QByteArray boundary = "b" + QByteArray::number(level);
            mail = "Content-Type: multipart/mixed; boundary=" + boundary + "\n\n--" + boundary + "\n" + mail + "--"
                   + boundary + "--\n";
        }
        return "Subject: deep\n" + mail;
    };
    // deep and deeper pin the depth limit. kMaxMailDepth levels still reach the crane, while one
    // level more hides it, though the mail stays readable.
    const struct {
        const char* name;
        QByteArray mail;
        QStringList words;
        Expect expect;
    } cases[] = {
        {"deep.eml", nestedMail(platform::kMaxMailDepth), {"crane"}, {true, true}},
        {"deeper.eml", nestedMail(platform::kMaxMailDepth + 1), {"crane"}, {true, false}},
        {"qp.eml", nested, {"fahrt", "montag ab", "hire desk", "booking"}, {true, true}},
        {"alternative.eml", nested, {"richtfest"}, {true, false}},
        {"attachment.eml", nested, {"4711"}, {true, false}},
        {"outside.eml", nested, {"preamble"}, {true, false}},
        {"subject.eml", htmlOnly, {"kräne für montag", "jürgen"}, {true, true}},
        {"html.eml", htmlOnly, {"größe & dank"}, {true, true}},
        {"tags.eml", htmlOnly, {"<p>"}, {true, false}},
        {"charset.eml", cut, {"café au lait", "roof beams"}, {true, true}},
        {"forwarded.eml", forwarded, {"scaffold stays", "site@example.org"}, {true, true}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(hits(find(c.name, c.mail, c.words), c.expect)) << c.name;
}

TEST_F(DocumentWords, PdfPagesSayWhereTheFirstWordIs)
{
    // The page reported is the one holding the first word asked for, not the earliest page holding
    // any word. With crane on page 2 and letterhead on page 1, the answer is still 2.
    const QByteArray pdf = pdfWithText({"Letterhead\nOrder 1234", "Site plan\nThe crane stands at the gate", "Terms"});
    const struct {
        QStringList words;
        Expect expect;
    } cases[] = {
        {{"crane", "gate"}, {true, true, 2}},
        {{"order", "crane"}, {true, true, 1}},
        {{"crane", "letterhead"}, {true, true, 2}},
        {{"crane", "invoice"}, {true, false}},
    };
    for (const auto& c : cases) {
        const ContentHit hit = find("plan.pdf", pdf, c.words);
        EXPECT_TRUE(hits(hit, c.expect)) << c.words.join(u' ').toStdString();
        if (c.expect.found) {
            EXPECT_TRUE(hit.context.contains(c.words.first(), Qt::CaseInsensitive)) << hit.context.toStdString();
        }
    }
    // A catalog without a cross-reference table, and the real PDF cut to its first third, must
    // both come back unreadable rather than not found.
    EXPECT_TRUE(hits(find("damaged.pdf", "%PDF-1.4\n1 0 obj << /Type /Catalog >>\ngarbage", {"crane"}), {false, false}));
    EXPECT_TRUE(hits(find("half.pdf", pdf.left(pdf.size() / 3), {"terms"}), {false, false}));
    // A locked document must carry the Locked error text, so it can be told apart from a damaged
    // one.
    const ContentHit locked = find("locked.pdf", lockedPdf(), {"crane"});
    EXPECT_TRUE(hits(locked, {false, false}));
    EXPECT_EQ(locked.error, platform::contentErrorText(platform::ContentError::Locked));
}

TEST_F(DocumentWords, OfficePackagesByTheirParts)
{
    // The spreadsheet passes its own type to odfPackage and keeps its cells as text:p elements
    // inside table cells.
    const QByteArray ods = odfPackage(
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
        " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
        " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"><office:body><office:spreadsheet>"
        "<table:table><table:table-row><table:table-cell><text:p>Crane</text:p></table:table-cell>"
        "<table:table-cell><text:p>1200</text:p></table:table-cell></table:table-row></table:table>"
        "</office:spreadsheet></office:body></office:document-content>",
        "application/vnd.oasis.opendocument.spreadsheet");
    // A span inside a word must join it ("meet" + "ing"), text:s stands for spaces, and text
    // inside a tracked deletion must stay unfound.
    const QByteArray odt = odfPackage(odfContent(
        {"Site <text:span text:style-name=\"T1\">meet</text:span>ing", "The crane<text:s text:c=\"3\"/>hire",
         "Roof", "<text:tracked-changes><text:changed-region><text:deletion><text:p>invoice</text:p>"
                 "</text:deletion></text:changed-region></text:tracked-changes>beams"}));
    // crane is split across two runs, invoice sits in a deletion, PAGE is a field instruction, and
    // a tab separates Roof from beams. Only text in w:t counts.
    const QByteArray docx = wordPackage(wordDocument(
        {"<w:r><w:t>Cra</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">ne hire</w:t></w:r>",
         "<w:del><w:r><w:delText>invoice</w:delText></w:r></w:del><w:r><w:instrText>PAGE</w:instrText></w:r>"
         "<w:r><w:t>Roof</w:t><w:tab/><w:t>beams</w:t></w:r>"}));
    // Rich-text runs of one shared string join into one text, while the phonetic rPh reading is
    // not searched.
    const QByteArray xlsx = workbookPackage(sharedStrings(
        {"<t>Crane hire</t>", "<r><t>Roof </t></r><r><t>beams</t></r><rPh sb=\"0\" eb=\"1\"><t>invoice</t></rPh>"}));
    // slide10 is given before slide2, and a rels part sits among the slides. Slides are numbered
    // by their names, so the crane on slide10 reports page 3.
    const QByteArray pptx = presentationPackage({{"ppt/slides/slide1.xml", slideXml("Agenda")},
                                                 {"ppt/slides/slide10.xml", slideXml("The crane arrives")},
                                                 {"ppt/slides/slide2.xml", slideXml("Roof beams & panels")},
                                                 {"ppt/slides/_rels/slide1.xml.rels", "<Relationships/>"}});
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList words;
        Expect expect;
    } cases[] = {
        {"sheet.ods", ods, {"crane", "1200"}, {true, true}},
        {"letter.odt", odt, {"meeting", "crane hire", "beams"}, {true, true}},
        {"para.odt", odt, {"roofbeams"}, {true, false}},  // paragraphs stay apart
        {"deleted.odt", odt, {"invoice"}, {true, false}},
        {"report.docx", docx, {"crane hire", "roof beams"}, {true, true}},
        {"deleted.docx", docx, {"invoice"}, {true, false}},
        {"codes.docx", docx, {"page"}, {true, false}},
        {"book.xlsx", xlsx, {"crane hire", "roof beams"}, {true, true}},
        {"phonetic.xlsx", xlsx, {"invoice"}, {true, false}},
        {"numbers.xlsx", workbookPackage(QByteArray()), {"crane"}, {true, false}},
        // slide2 before slide10: the crane is on the third slide.
        {"talk.pptx", pptx, {"crane", "agenda"}, {true, true, 3}},
        {"panels.pptx", pptx, {"beams & panels"}, {true, true, 2}},
        {"nobody.docx", zipBytes({{"[Content_Types].xml", "<Types/>"}}), {"crane"}, {false, false}},
        {"notzip.odt", "PK\x03\x04 not really", {"crane"}, {false, false}},
    };
    // The last two rows show that a zip without the format's main part, and a file that only
    // starts like a zip, both count as unreadable.
    for (const auto& c : cases)
        EXPECT_TRUE(hits(find(c.name, c.bytes, c.words), c.expect)) << c.name;
}

TEST_F(DocumentWords, HostileXmlCostsOnlyItsOwnDocument)
{
    const QString secret = tree.createFile("secret.txt", "crane");
    // The DOCTYPE declares an entity naming a real file that contains crane. Finding crane would
    // mean that file's content was pulled into the document.
    const QByteArray external = "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY s SYSTEM \"file://"
                                + secret.toUtf8() + "\">]>"
                                "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                                "<w:body><w:p><w:r><w:t>roof &s;</w:t></w:r></w:p></w:body></w:document>";
    // Eleven levels of ten-fold expansion over five words, so a11 would expand to 5×10^11
    // occurrences of crane.
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a0 \"crane crane crane crane crane\">";
    for (int i = 1; i < 12; ++i)
        laughs += QStringLiteral("<!ENTITY a%1 \"&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;\">").arg(i).arg(i - 1).toUtf8();
    laughs += "]><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
              "<w:body><w:p><w:r><w:t>&a11;</w:t></w:r></w:p></w:body></w:document>";
    const QByteArray unclosed = odfContent({"The crane"}).replace("</text:p>", "");

    // Only "not found" is required here; this case allows either readable state.
    EXPECT_FALSE(find("external.docx", wordPackage(external), {"crane"}).found);
    // The expanding document must end as unreadable, costing only itself.
    const ContentHit bomb = find("laughs.docx", wordPackage(laughs), {"crane"});
    EXPECT_TRUE(hits(bomb, {false, false}));
    // An unclosed paragraph and an undeclared w prefix make the XML malformed, so both documents
    // are unreadable.
    EXPECT_TRUE(hits(find("unclosed.odt", odfPackage(unclosed), {"crane"}), {false, false}));
    EXPECT_TRUE(hits(find("undeclared.docx", wordPackage("<w:document><w:t>crane</w:t></w:document>"), {"crane"}),
                     {false, false}));
}

TEST_F(DocumentWords, ZipBombIsRefusedAndTheNextFileIsRead)
{
    // 80 MiB of blanks deflate to a few dozen kilobytes.
    const QByteArray body = wordDocument({"<w:r><w:t>crane " + QString(80 << 20, u' ') + "</w:t></w:r>"});
    const ContentHit bomb = find("bomb.docx", wordPackage(body), {"crane"});
    EXPECT_TRUE(hits(bomb, {false, false}));
    // The refused package carries the TooLarge text, and the next package in the same run is
    // searched normally.
    EXPECT_EQ(bomb.error, platform::contentErrorText(platform::ContentError::TooLarge));
    EXPECT_TRUE(hits(find("next.docx", wordPackage(wordDocument({"<w:r><w:t>crane</w:t></w:r>"})), {"crane"}),
                     {true, true}));
}

TEST_F(DocumentWords, FilesThatAreNoDocumentsAreRefusedWithoutWaiting)
{
    // A folder, a dangling symlink and a FIFO all carry .txt names, so only their kind can get
    // them refused.
    tree.createDir("folder.txt");
    ASSERT_EQ(::symlink("nowhere.txt", QFile::encodeName(tree("link.txt")).constData()), 0);
    const QString fifo = tree("pipe.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The FIFO search runs on its own thread because opening a FIFO for reading with no writer
    // blocks, and the timed wait turns that into a failure instead of a hang.
    auto pending = std::async(std::launch::async, [&] { return findWords(fifo, {"crane"}); });
    if (pending.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Free the reader stuck in open() before failing.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        // The write end is closed only after the search thread has returned, so it stays present
        // while that thread leaves open().
        pending.wait();
        ::close(writer);
        FAIL() << "a FIFO was opened for reading";
    }
    EXPECT_TRUE(hits(pending.get(), {false, false}));
    EXPECT_TRUE(hits(findWords(tree("folder.txt"), {"crane"}), {false, false}));
    EXPECT_TRUE(hits(findWords(tree("missing.txt"), {"crane"}), {false, false}));
    // The link points nowhere, and it is refused just like the missing file.
    EXPECT_TRUE(hits(findWords(tree("link.txt"), {"crane"}), {false, false}));
}

TEST_F(DocumentWords, UnreadableFileIsNamedNotSkipped)
{
    // Root is needed to make the file and then switch to the normal user.
    if (!testenv::runningAsRoot())
        GTEST_SKIP() << "needs root to act as the normal user";
    testenv::UserTree user;
    const QString path = user("closed.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("crane");
    file.close();
    testenv::giveToNormalUser(user.path());
    // Mode 0200 grants the owner write only and no read, so opening the file for reading fails for
    // the normal user.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0200), 0);
    testenv::AsNormalUser normal;
    ASSERT_TRUE(normal.inEffect());
    const ContentHit hit = findWords(path, {"crane"});
    EXPECT_TRUE(hits(hit, {false, false}));
    // The error must be CannotOpen, so the file appears in results as unreadable instead of being
    // skipped silently.
    EXPECT_EQ(hit.error, platform::contentErrorText(platform::ContentError::CannotOpen));
}

TEST_F(DocumentWords, CancelStopsBetweenPagesAndParts)
{
    // With cancel already set, even a plain text file comes back unreadable and not found.
    std::atomic_bool cancel = true;
    const QString text = tree.createFile("a.txt", "crane");
    EXPECT_TRUE(hits(findWords(text, {"crane"}, &cancel), {false, false}));

    // Cancelled while the first page or slide is being looked at: no other
    // page is read.
    cancel = false;
    const QString pdf = tree.createFile("three.pdf", pdfWithText({"one", "two", "three"}));
    QFile pdfFile(pdf);
    ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
    int pages = 0;
    // The callback counts calls and sets cancel during the first one. It returns true, so only the
    // flag can stop reading, and pages staying at 1 shows the flag is checked before the next
    // page.
    const auto cancelOnFirst = [&](QStringView, int) {
        ++pages;
        cancel = true;
        return true;
    };
    // readPdfText reads through pdfFile's descriptor, so pdfFile stays open until the call
    // returns.
    EXPECT_EQ(platform::readPdfText(pdfFile.handle(), cancelOnFirst, &cancel), platform::ContentError::Cancelled);
    EXPECT_EQ(pages, 1);

    cancel = false;
    pages = 0;
    const QString pptx = tree.createFile("three.pptx", presentationPackage({{"ppt/slides/slide1.xml", slideXml("one")},
                                                                            {"ppt/slides/slide2.xml", slideXml("two")},
                                                                            {"ppt/slides/slide3.xml", slideXml("three")}}));
    QFile pptxFile(pptx);
    ASSERT_TRUE(pptxFile.open(QIODevice::ReadOnly));
    // The same check for slides: the package holds three, and only the first may reach the
    // callback.
    EXPECT_EQ(platform::readOfficeText(pptxFile.handle(), platform::OfficePackage::Presentation, cancelOnFirst, &cancel),
              platform::ContentError::Cancelled);
    EXPECT_EQ(pages, 1);
}

TEST_F(DocumentWords, ThreadsReadAtOnce)
{
    // Each thread its own documents, all kinds at once: poppler, libzip and
    // the decoders keep no state between documents that another may touch.
    const struct {
        QString path;
        int page;
    } jobs[] = {
        {tree.createFile("a.pdf", pdfWithText({"one", "the crane"})), 2},
        {tree.createFile("b.docx", wordPackage(wordDocument({"<w:r><w:t>Kräne</w:t></w:r>"}))), 0},
        {tree.createFile("c.odt", odfPackage(odfContent({"Kräne"}))), 0},
        {tree.createFile("d.eml", "Subject: =?utf-8?q?Kr=C3=A4ne?=\n\nbody\n"), 0},
        {tree.createFile("e.txt", "Kr\xE4ne\n"), 0},
        {tree.createFile("f.pptx", presentationPackage({{"ppt/slides/slide1.xml", slideXml("x")},
                                                        {"ppt/slides/slide2.xml", slideXml("Kräne")}})), 2},
    };
    // The PDF holds crane, and every other job holds Kräne, so words[0] serves a.pdf and words[1]
    // serves the rest.
    const QStringList words[] = {folded({"crane"}), folded({"krane"})};
    std::atomic<int> wrong {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Thread t starts at job t, so the four threads mostly read documents of different kinds
        // at the same moment.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 30; ++i) {
                const auto& job = jobs[(i + t) % std::size(jobs)];
                const ContentHit hit = findWords(job.path, words[job.path.endsWith(u"a.pdf") ? 0 : 1]);
                // Each miss or wrong page adds one. The counter is atomic so that additions from
                // all threads are counted exactly.
                wrong += !hit.found || hit.page != job.page;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// `work`'s answer, or nothing when it is still at work after 30 s: the
// thread is left behind, so a freeze fails the test instead of hanging it.
template <typename Work>
std::optional<std::invoke_result_t<Work>> unlessFrozen(Work work)
{
    using Result = std::invoke_result_t<Work>;
    // The promise is shared with the detached thread, so that thread can still set it after this
    // function has returned.
    auto done = std::make_shared<std::promise<Result>>();
    std::future<Result> result = done->get_future();
    // work is copied into the thread, so whatever it captured lives on if the work freezes.
    std::thread([work, done] { done->set_value(work()); }).detach();
    if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
        return std::nullopt;
    return result.get();
}

TEST(DocumentReaders, ReadingTakesOnePassWhateverTheInput)
{
    // A megabyte of "&" without a ";": looking for each reference's end
    // through the rest of the text takes minutes; one pass, milliseconds.
    const QString html = QString(1 << 20, u'&') + QStringLiteral("<p>crane</p>");
    // html is captured by value because the worker thread may outlive this scope.
    const auto text = unlessFrozen([html] { return platform::htmlText(html); });
    ASSERT_TRUE(text) << "the markup reader froze";
    // The unterminated ampersands come through as plain text, and the paragraph ends on its own
    // line.
    EXPECT_TRUE(text->endsWith(u"&&\ncrane\n"));

    // A pasted word longer than the matcher's chunks must not hold the
    // chunks in place.
    testenv::TempTree tree;
    // Two MiB of x is searched for a 300,000-character word that cannot fit in one chunk. The
    // matcher must still finish and report readable but not found.
    const QString path = tree.createFile("long.txt", QByteArray(2 << 20, 'x'));
    const auto hit = unlessFrozen([path] { return findWords(path, {QString(300'000, u'y')}); });
    ASSERT_TRUE(hit) << "the matcher froze";
    EXPECT_TRUE(hits(*hit, {true, false}));
}

TEST(DocumentReaders, ChosenByTheNameAlone)
{
    const struct {
        const char* name;
        bool readable;
    } cases[] = {
        {"/w/Invoice.TXT", true}, {"/w/notes.md", true},      {"/w/list.csv", true},   {"/w/run.log", true},
        {"/w/mail.eml", true},    {"/w/plan.PDF", true},      {"/w/a.odt", true},      {"/w/a.ods", true},
        {"/w/a.odp", true},       {"/w/a.docx", true},        {"/w/a.xlsx", true},     {"/w/a.pptx", true},
        {"/w/main.cpp", true},    {"/w/page.html", true},     {"/w/letter.rtf", false}, {"/w/photo.jpg", false},
        {"/w/archive.zip", false}, {"/w/README", true},   {"/w/data.bin", false},      {"/w/notes.txt/x", false},
    };
    // Only the name is looked at. Extension case does not matter, README with no extension counts
    // as readable, and notes.txt/x, whose last part has no extension, does not.
    for (const auto& c : cases)
        EXPECT_EQ(platform::hasTextReader(QString::fromUtf8(c.name)), c.readable) << c.name;
}

}  // namespace
