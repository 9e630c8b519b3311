/*
 * Reads a report layout from a JSON file into a ReportLayout, checking each part and stopping at
 * the first fault with a Persian message built by invalid. readLayout reads the page, the font,
 * the four line bands through readLines, then the columns and groups. It fills a local copy that
 * is assigned to the output only when every check passes, so a failed read leaves the caller's
 * layout untouched. layoutPath chooses the file to read, and fields lists every field name a
 * loaded layout needs from the rows.
 */
#include "ReportLayout.h"

#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Puts the file's path, with the platform's separators, in front of the specific complaint.
QString invalid(const QString &path, const QString &what)
{
    return QStringLiteral("فايل گزارش «%1» درست نيست: %2").arg(QDir::toNativeSeparators(path), what);
}

// Only a missing key gives the fallback. Any other value must be one of three exact words, so a
// number, a wrong case or a misspelt word fails instead of defaulting.
bool readAlign(const QJsonValue &v, Qt::Alignment fallback, Qt::Alignment *out)
{
    if (v.isUndefined()) {
        *out = fallback;
        return true;
    }
    const QString s = v.toString();
    // "right" is where a right-to-left line begins.
    if (s == QLatin1String("right"))
        *out = Qt::AlignRight;
    else if (s == QLatin1String("left"))
        *out = Qt::AlignLeft;
    else if (s == QLatin1String("center"))
        *out = Qt::AlignHCenter;
    else
        return false;
    return true;
}

// A missing band is allowed and leaves the list empty, but a band that is present must be an
// array. Each item is either a string, which takes the LayoutLine defaults (centred, the layout's
// font size, not bold), or an object whose missing keys take the same defaults. A number or array
// item fails the whole band, and readLayout then discards whatever lines were already appended.
bool readLines(const QJsonObject &bands, const QString &name, QList<LayoutLine> *lines, QString *what)
{
    const QJsonValue v = bands.value(name);
    if (v.isUndefined())
        return true;
    if (!v.isArray()) {
        *what = QStringLiteral("«%1» بايد فهرستي از سطرها باشد").arg(name);
        return false;
    }
    for (const QJsonValue &item : v.toArray()) {
        LayoutLine line;
        if (item.isString()) {
            line.text = item.toString();
        } else if (item.isObject()) {
            const QJsonObject o = item.toObject();
            line.text = o.value(QLatin1String("text")).toString();
            // A size that is not a number also becomes 0, meaning the layout's own size.
            line.size = o.value(QLatin1String("size")).toDouble(0);
            line.bold = o.value(QLatin1String("bold")).toBool(false);
            if (!readAlign(o.value(QLatin1String("align")), Qt::AlignHCenter, &line.align)) {
                *what = QStringLiteral("جهت «%1» در «%2» شناخته نيست")
                            .arg(o.value(QLatin1String("align")).toString(), name);
                return false;
            }
        } else {
            *what = QStringLiteral("سطري از «%1» متن ندارد").arg(name);
            return false;
        }
        lines->append(line);
    }
    return true;
}

// A column's format must be one of these six words, exactly as written.
bool isFormat(const QString &f)
{
    static const QStringList known = {QStringLiteral("text"),   QStringLiteral("number"),
                                      QStringLiteral("digits"), QStringLiteral("date"),
                                      QStringLiteral("bar"),    QStringLiteral("percent")};
    return known.contains(f);
}

} // namespace

// Column fields come first, then group fields, then each name inside {Sum:Name} in the title, page
// header, page footer and summary lines. removeDuplicates keeps the first occurrence, so a column
// "Amount", a group "Branch" and a footer "{Sum:Amount}" give Amount, Branch.
QStringList ReportLayout::fields() const
{
    QStringList out;
    for (const LayoutColumn &c : columns)
        out << c.field;
    for (const LayoutGroup &g : groups)
        out << g.field;
    // The name must start with a letter or underscore and hold no spaces; "{Sum: Amount}" and
    // "{Sum:1x}" are not matched.
    static const QRegularExpression sum(QStringLiteral("\\{Sum:([A-Za-z_][A-Za-z0-9_]*)\\}"));
    for (const QList<LayoutLine> *band : {&title, &pageHeader, &pageFooter, &summary})
        for (const LayoutLine &l : *band)
            for (auto it = sum.globalMatch(l.text); it.hasNext();)
                out << it.next().captured(1);
    out.removeDuplicates();
    return out;
}

// "My Report" under the home folder is checked first, then under the program's folder. Home's
// "Report" is used only when the program's "Report" lacks the file. When the file is nowhere, the
// program's path is returned, so the open error names that path.
QString layoutPath(const QString &name)
{
    const QString file = name + QStringLiteral(".rpt");
    for (const QString &folder :
         {homeFolder() + QStringLiteral("/My Report"), programFolder() + QStringLiteral("/My Report")})
        if (QFileInfo::exists(folder + QLatin1Char('/') + file))
            return folder + QLatin1Char('/') + file;
    const QString shipped = programFolder() + QStringLiteral("/Report/") + file;
    if (!QFileInfo::exists(shipped) && QFileInfo::exists(homeFolder() + QStringLiteral("/Report/") + file))
        return homeFolder() + QStringLiteral("/Report/") + file;
    return shipped;
}

bool readLayout(const QString &path, ReportLayout *layout, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("فايل گزارش «%1» پيدا نشد").arg(QDir::toNativeSeparators(path));
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = invalid(path, QStringLiteral("نوشته آن در نويسه %1 خوانا نيست").arg(parse.offset));
        return false;
    }
    const QJsonObject root = doc.object();
    ReportLayout l;
    l.file = path;
    QString what;

    const QJsonObject page = root.value(QLatin1String("page")).toObject();
    // The name is compared without case, and a missing size means A4.
    const QString size = page.value(QLatin1String("size")).toString(QStringLiteral("A4"));
    static const QList<std::pair<QString, QPageSize::PageSizeId>> sizes = {
        {QStringLiteral("A4"), QPageSize::A4},
        {QStringLiteral("A5"), QPageSize::A5},
        {QStringLiteral("A3"), QPageSize::A3},
        {QStringLiteral("Letter"), QPageSize::Letter}};
    bool sized = false;
    for (const auto &[n, id] : sizes)
        if (n.compare(size, Qt::CaseInsensitive) == 0) {
            l.pageSize = QPageSize(id);
            sized = true;
        }
    if (!sized) {
        *error = invalid(path, QStringLiteral("اندازه كاغذ «%1» شناخته نيست").arg(size));
        return false;
    }
    // Compared exactly: "Landscape" with a capital fails, and a missing value means portrait.
    const QString orientation = page.value(QLatin1String("orientation")).toString(QStringLiteral("portrait"));
    if (orientation == QLatin1String("landscape"))
        l.orientation = QPageLayout::Landscape;
    else if (orientation != QLatin1String("portrait")) {
        *error = invalid(path, QStringLiteral("جهت كاغذ «%1» شناخته نيست").arg(orientation));
        return false;
    }
    // Margins are optional, but when given there must be exactly four. Each is clamped to 0..60
    // mm, so -5 becomes 0 and 80 becomes 60; an entry that is not a number becomes 0.
    const QJsonArray margins = page.value(QLatin1String("margins")).toArray();
    if (!margins.isEmpty()) {
        if (margins.size() != 4) {
            *error = invalid(path, QStringLiteral("حاشيه ها چهار عدد مي خواهند"));
            return false;
        }
        for (int i = 0; i < 4; ++i)
            l.marginsMm[i] = qBound(0.0, margins[i].toDouble(), 60.0);
    }
    const QJsonObject font = root.value(QLatin1String("font")).toObject();
    l.fontFamily = font.value(QLatin1String("family")).toString();
    // A missing size gives 9; 3 becomes 5 and 40 becomes 30.
    l.fontSize = qBound(5.0, font.value(QLatin1String("size")).toDouble(9), 30.0);

    const QJsonObject bands = root.value(QLatin1String("bands")).toObject();
    // The chain stops at the first band that fails, leaving its reason in what.
    if (!readLines(bands, QStringLiteral("title"), &l.title, &what) ||
        !readLines(bands, QStringLiteral("pageHeader"), &l.pageHeader, &what) ||
        !readLines(bands, QStringLiteral("pageFooter"), &l.pageFooter, &what) ||
        !readLines(bands, QStringLiteral("summary"), &l.summary, &what)) {
        *error = invalid(path, what);
        return false;
    }

    // At least one column is required. An entry that is not an object reads as an empty object and
    // fails the field check.
    const QJsonArray columns = root.value(QLatin1String("columns")).toArray();
    if (columns.isEmpty()) {
        *error = invalid(path, QStringLiteral("هيچ ستوني ندارد"));
        return false;
    }
    for (const QJsonValue &v : columns) {
        const QJsonObject o = v.toObject();
        LayoutColumn c;
        c.header = o.value(QLatin1String("header")).toString();
        c.field = o.value(QLatin1String("field")).toString();
        // A missing width gives 10; widths only count relative to one another, so any positive
        // value is accepted.
        c.width = o.value(QLatin1String("width")).toDouble(10);
        c.format = o.value(QLatin1String("format")).toString(QStringLiteral("text"));
        c.total = o.value(QLatin1String("total")).toBool(false);
        if (c.field.isEmpty()) {
            *error = invalid(path, QStringLiteral("ستون «%1» فيلد ندارد").arg(c.header));
            return false;
        }
        if (c.width <= 0) {
            *error = invalid(path, QStringLiteral("پهناي ستون «%1» درست نيست").arg(c.header));
            return false;
        }
        if (!isFormat(c.format)) {
            *error = invalid(path, QStringLiteral("قالب «%1» شناخته نيست").arg(c.format));
            return false;
        }
        if (!readAlign(o.value(QLatin1String("align")), Qt::AlignRight, &c.align)) {
            *error = invalid(path, QStringLiteral("جهت ستون «%1» شناخته نيست").arg(c.header));
            return false;
        }
        l.columns.append(c);
    }
    for (const QJsonValue &v : root.value(QLatin1String("groups")).toArray()) {
        const QJsonObject o = v.toObject();
        LayoutGroup g;
        g.field = o.value(QLatin1String("field")).toString();
        // Passing g.header as the default keeps {Value} when the key is missing.
        g.header = o.value(QLatin1String("header")).toString(g.header);
        g.footer = o.value(QLatin1String("footer")).toString();
        if (g.field.isEmpty()) {
            *error = invalid(path, QStringLiteral("گروهي فيلد ندارد"));
            return false;
        }
        l.groups.append(g);
    }
    // contains is used so that an explicit empty string removes the totals caption, while a
    // missing key keeps the default.
    if (root.contains(QLatin1String("totalsCaption")))
        l.totalsCaption = root.value(QLatin1String("totalsCaption")).toString();
    *layout = l;
    return true;
}
