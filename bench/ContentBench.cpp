// The search by content in one process, on one thread: findWords over a
// generated set of documents of each kind, as the search asks it for every
// file of a tree.
//
//   bench_content [COUNT] [DIR]
//
// Writes COUNT (default 200) documents of each kind into DIR (default a
// temporary folder, removed afterwards): plain text (about 20 KB, a few
// hundred lines), mail (quoted-printable and base64 parts of a
// multipart/alternative with an attachment), PDF (three A4 pages of text
// written by QPdfWriter), OpenDocument text and Word documents (about 30
// paragraphs each). Then times two passes per kind, best of RUNS (default
// 3): words on the last page or in the last part ("found", every
// document read to its end) and words in none ("absent", the same reading,
// no context cut). Prints one line per kind and pass:
//   KIND PASS files_per_s N ms_per_file M
#include "data/ZipWriter.h"
#include "platform/documents/ContentSearch.h"
#include "platform/text/TextServices.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

namespace {

const QStringList kWords = {"order", "delivery", "roof", "beam", "panel", "site", "workshop", "customer",
                            "estimate", "payment", "week", "insulation", "gutter", "scaffold", "Größe", "Übergabe"};

QString sentence(std::mt19937& rng, int words)
{
    QString text;
    for (int w = 0; w < words; ++w)
        text += kWords[int(rng() % kWords.size())] + QLatin1Char(' ');
    return text;
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// Every document ends with the words the "found" pass looks for.
constexpr char kLast[] = "the crane invoice";

void generate(const QString& dir, int count)
{
    std::mt19937 rng(7);
    for (int i = 0; i < count; ++i) {
        const QString base = QDir(dir).filePath(QStringLiteral("doc-%1").arg(i, 4, 10, QLatin1Char('0')));
        QString text;
        for (int line = 0; line < 300; ++line)
            text += sentence(rng, 8) + u'\n';
        write(base + ".txt", (text + kLast + u'\n').toUtf8());

        const QByteArray body = (sentence(rng, 200) + kLast).toUtf8();
        QByteArray qp;
        for (char c : body)
            qp += (uchar(c) >= 0x80) ? QByteArray("=") + QByteArray::number(uchar(c), 16).toUpper() : QByteArray(1, c);
        write(base + ".eml",
              "From: Hire Desk <desk@example.org>\r\nTo: office@example.org\r\nSubject: =?utf-8?q?Auftrag_Gr=C3=B6=C3=9Fe?=\r\n"
              "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=o\r\n\r\n--o\r\n"
              "Content-Type: multipart/alternative; boundary=a\r\n\r\n--a\r\n"
              "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
                  + qp + "\r\n--a\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                  + ("<p>" + body + "</p>").toBase64() + "\r\n--a--\r\n--o\r\n"
                  "Content-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=x.bin\r\n"
                  "Content-Transfer-Encoding: base64\r\n\r\n" + QByteArray(30000, 'x').toBase64() + "\r\n--o--\r\n");

        {
            QPdfWriter writer(base + ".pdf");
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setResolution(72);
            QPainter p(&writer);
            p.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
            for (int page = 0; page < 3; ++page) {
                if (page)
                    writer.newPage();
                for (int line = 0; line < 45; ++line)
                    p.drawText(50, 60 + line * 16, sentence(rng, 10));
            }
            p.drawText(50, 60 + 46 * 16, QLatin1String(kLast));
        }

        QByteArray odf = "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
                         " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text>";
        QByteArray word = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
        for (int para = 0; para < 30; ++para) {
            const QByteArray s = sentence(rng, 25).toUtf8();
            odf += "<text:p text:style-name=\"P1\">" + s + "</text:p>";
            word += "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">" + s + "</w:t></w:r></w:p>";
        }
        odf += "<text:p>" + QByteArray(kLast) + "</text:p></office:text></office:body></office:document-content>";
        word += "<w:p><w:r><w:t>" + QByteArray(kLast) + "</w:t></w:r></w:p></w:body></w:document>";
        write(base + ".odt", zipBytes({{"mimetype", "application/vnd.oasis.opendocument.text", true},
                                       {"content.xml", odf},
                                       {"styles.xml", QByteArray(20000, ' ')},
                                       {"META-INF/manifest.xml", "<manifest:manifest/>"}}));
        write(base + ".docx", zipBytes({{"[Content_Types].xml", "<Types/>"},
                                        {"word/document.xml", word},
                                        {"word/styles.xml", QByteArray(20000, ' ')}}));
    }
}

double bestMs(const QStringList& paths, const QStringList& words, int runs, int* found)
{
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        int hits = 0;
        for (const QString& path : paths)
            hits += platform::findWords(path, words).found;
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
        *found = hits;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? args[1].toInt() : 200;
    const int runs = qEnvironmentVariableIsSet("RUNS") ? qEnvironmentVariableIntValue("RUNS") : 3;
    QTemporaryDir scratch;
    const QString dir = args.size() > 2 ? args[2] : scratch.path();
    QDir().mkpath(dir);
    if (QDir(dir).entryList({QStringLiteral("*.docx")}, QDir::Files).size() < count) {
        std::fprintf(stderr, "writing %d documents of each kind in %s...\n", count, qPrintable(dir));
        generate(dir, count);
    }
    const QStringList found = {platform::foldForMatch(u"crane"), platform::foldForMatch(u"invoice")};
    const QStringList absent = {platform::foldForMatch(u"crane"), platform::foldForMatch(u"teleporter")};
    int failures = 0;
    for (const char* kind : {"txt", "eml", "pdf", "odt", "docx"}) {
        QStringList paths;
        for (const QString& name : QDir(dir).entryList({QStringLiteral("*.") + QLatin1String(kind)}, QDir::Files, QDir::Name))
            paths << QDir(dir).filePath(name);
        paths = paths.mid(0, count);
        for (const auto& [pass, words, expected] :
             {std::tuple{"found", found, qsizetype(paths.size())}, std::tuple{"absent", absent, qsizetype(0)}}) {
            int hits = 0;
            const double ms = bestMs(paths, words, runs, &hits);
            if (hits != expected) {
                std::fprintf(stderr, "%s %s: %d of %lld found\n", kind, pass, hits, static_cast<long long>(paths.size()));
                ++failures;
            }
            std::printf("%-5s %-6s files_per_s %8.1f ms_per_file %7.3f\n", kind, pass, paths.size() * 1000.0 / ms,
                        ms / double(paths.size()));
        }
    }
    return failures ? 1 : 0;
}
