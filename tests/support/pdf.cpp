/*
 * Checks printed day sheets and sets up awkward places to print them to. The poppler tools turn a
 * PDF into text, regular expressions pick out the page facts and table rows, and daySheetFaults()
 * compares these with rows computed by the check-number function. For tests of writing,
 * makeSheetTarget() prepares what lies at the target path, folderSnapshot() taken before and after
 * shows what changed, and FileSizeLimit makes large writes fail while it lives.
 */
#include "support/pdf.h"

#include "logic/checknumber.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A tool that is not installed, crashes, exits with an error or takes over 60 seconds gives an
// empty string, which leaves readPdf() with a page count of -1.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

PdfFacts readPdf(const QString &fileName)
{
    PdfFacts facts;
    const QString info = run(QStringLiteral("pdfinfo"), {fileName});
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption);
    static const QRegularExpression size(QStringLiteral("^Page size:\\s+(.+)$"), QRegularExpression::MultilineOption);
    if (const auto m = pages.match(info); m.hasMatch())
        facts.pages = m.captured(1).toInt();
    if (const auto m = size.match(info); m.hasMatch())
        facts.pageSize = m.captured(1).trimmed();
    // The -layout option keeps a table row on one text line, as sheetRows() needs; the final "-"
    // sends the text to standard output.
    facts.text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), fileName, QStringLiteral("-")});
    return facts;
}

// Lines that do not fit the whole pattern are passed over. The line shown below gives A, 1, 0748,
// 0773, 0798, 0723, so the student number is kept too.
QList<QStringList> sheetRows(const QString &text)
{
    // "A（1）   0748   0773   0798   0723"
    static const QRegularExpression row(
        QStringLiteral("^\\s*([A-Z])（(\\d+)）\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s*$"));
    QList<QStringList> rows;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const auto m = row.match(line);
        if (m.hasMatch())
            rows << QStringList{m.captured(1), m.captured(2), m.captured(3),
                                m.captured(4), m.captured(5), m.captured(6)};
    }
    return rows;
}

QList<QStringList> expectedSheetRows(const QDate &date)
{
    QList<QStringList> rows;
    // Students 1 to 25 are A to Y. Only the day of the month goes in, so 7 May and 7 June give
    // equal rows; the search for the written date in daySheetFaults() tells such sheets apart.
    for (int student = 1; student <= 25; ++student) {
        QStringList row{QString(QChar(u'A' + student - 1)), QString::number(student)};
        for (int category = 0; category < 4; ++category)
            row << completionMessage(date.day(), student, category);
        rows << row;
    }
    return rows;
}

QString daySheetFaults(const QString &fileName, const QDate &date)
{
    const PdfFacts pdf = readPdf(fileName);
    QStringList faults;
    // An unreadable PDF shows up here as -1 pages.
    if (pdf.pages != 1)
        faults << QStringLiteral("%1 pages instead of 1").arg(pdf.pages);
    // 595 x 842 points; a printer's own rounding writes "595.276 x 841.89".
    if (!pdf.pageSize.startsWith(QStringLiteral("595")) || !pdf.pageSize.contains(QStringLiteral("(A4)")))
        faults << QStringLiteral("page size %1 instead of A4 portrait").arg(pdf.pageSize);
    const QString japanese = QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
    if (!pdf.text.contains(japanese))
        faults << QStringLiteral("no date %1").arg(japanese);
    for (const QString &category :
         {QStringLiteral("重さ長さ"), QStringLiteral("面積"), QStringLiteral("体積"), QStringLiteral("水の重さ")}) {
        if (!pdf.text.contains(category))
            faults << QStringLiteral("no category head %1").arg(category);
    }
    if (sheetRows(pdf.text) != expectedSheetRows(date))
        faults << QStringLiteral("the rows are not those of %1").arg(date.toString(Qt::ISODate));
    if (!faults.isEmpty())
        faults << QStringLiteral("in %1, whose text reads:\n%2").arg(fileName, pdf.text);
    return faults.join(QLatin1Char('\n'));
}

QString makeSheetTarget(const QString &folder, const QString &kind, QString *skip)
{
    const QDir dir(folder);
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    const auto writeOld = [](const QString &file) {
        QFile old(file);
        return old.open(QIODevice::WriteOnly) && old.write("%PDF-1.4 the sheet of an earlier day\n") > 0;
    };
    // Without root it sets its own reason, which the general message at the end leaves alone;
    // `skip` must therefore come in empty.
    const auto node = [&](const QString &file, unsigned minor) {
        // /dev/full is 1,7 and /dev/null 1,3 on Linux.
        if (::geteuid() != 0) {
            *skip = QStringLiteral("making a device node needs root");
            return false;
        }
        return ::mknod(QFile::encodeName(file).constData(), S_IFCHR | 0666, makedev(1, minor)) == 0;
    };
    // An unknown kind leaves this false and is reported like a failed one. The links below hold a
    // bare name, which is resolved in the link's own folder.
    bool made = false;
    if (kind == QLatin1String("new"))
        made = true;
    else if (kind == QLatin1String("sheet"))
        made = writeOld(path);
    else if (kind == QLatin1String("sheet link"))
        made = writeOld(dir.filePath(QStringLiteral("old.pdf"))) && QFile::link(QStringLiteral("old.pdf"), path);
    else if (kind == QLatin1String("full device"))
        made = node(path, 7);
    else if (kind == QLatin1String("full link"))
        made = node(dir.filePath(QStringLiteral("full")), 7) && QFile::link(QStringLiteral("full"), path);
    else if (kind == QLatin1String("null device"))
        made = node(path, 3);
    else if (kind == QLatin1String("pipe"))
        made = ::mkfifo(QFile::encodeName(path).constData(), 0666) == 0;
    else if (kind == QLatin1String("folder"))
        made = dir.mkdir(QStringLiteral("sheet.pdf"));
    if (!made && skip->isEmpty())
        *skip = QStringLiteral("could not make a %1 at %2").arg(kind, path);
    return made ? path : QString();
}

QStringList folderSnapshot(const QString &folder)
{
    QStringList lines;
    const QDir dir(folder);
    // QDir::System brings in devices, pipes and dangling links; sorting by name lets two snapshots
    // be compared line by line.
    for (const QString &name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat status;
        // lstat describes a link itself rather than what it points to.
        if (::lstat(path.constData(), &status) != 0) {
            lines << name + QStringLiteral(" gone");
            continue;
        }
        QString line = name;
        // Devices and pipes are recognised before any file is opened: opening a pipe that has no
        // writer would hang, and reading /dev/full never ends.
        if (S_ISLNK(status.st_mode)) {
            line += QStringLiteral(" link to ") + QFileInfo(dir.filePath(name)).symLinkTarget();
        } else if (S_ISCHR(status.st_mode)) {
            line += QStringLiteral(" device %1,%2").arg(major(status.st_rdev)).arg(minor(status.st_rdev));
        } else if (S_ISFIFO(status.st_mode)) {
            line += QStringLiteral(" pipe");
        } else if (S_ISDIR(status.st_mode)) {
            const QStringList inside = QDir(dir.filePath(name)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
            line += QStringLiteral(" folder of %1").arg(inside.join(u','));
        } else {
            QFile file(dir.filePath(name));
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
            line += QStringLiteral(" file of %1 bytes, %2")
                        .arg(bytes.size())
                        .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        }
        lines << line;
    }
    return lines;
}

// Lowers only the soft limit, since a process without privileges could not raise a lowered hard
// limit again. Child processes inherit both the limit and the ignored signal.
FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    struct rlimit limit;
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // On 64-bit Linux "unlimited" has all bits set: it becomes -1 here and converts back
    // unchanged.
    m_previous = qint64(limit.rlim_cur);
    limit.rlim_cur = rlim_t(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Without this the process would be stopped by SIGXFSZ at the first write past the limit.
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
}

// The limit goes back before the handler, so no write meets the low limit with the signal active
// again. Nested limits must end in reverse order, as scopes do.
FileSizeLimit::~FileSizeLimit()
{
    struct rlimit limit;
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(m_previous);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_previousHandler);
}
