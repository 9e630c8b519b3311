/*
 * Splits console text into statements and judges whether a single statement only reads; both rest
 * on codeWords, one pass over the text that yields upper-cased words with literals, quoted names,
 * dollar-quoted bodies and comments collapsed or dropped. splitSqlStatements asks codeWords for
 * the semicolons it met outside those regions and cuts the text there. isReadOnlyStatement checks
 * the first word and words found anywhere in the statement against fixed keyword sets.
 * classifyConsoleText combines the two into Empty, Several, ReadOnly or Changing. The keyword sets
 * are function-local statics, built on first use.
 */
#include "SqlStatements.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// The statement's words outside quotes and comments, upper case, with punctuation that
// matters ('(', '=', ';') kept as words of their own.
QStringList codeWords(const QString &text, QList<int> *semicolons = nullptr)
{
    QStringList words;
    QString word;
    const auto flush = [&] {
        if (!word.isEmpty())
            words << word.toUpper();
        word.clear();
    };
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            flush();
            // The scan stops on the newline without consuming it, so the outer ++i steps over it;
            // a line comment at the end of the text runs to n.
            while (i < n && text.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            flush();
            const int end = text.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') ||
                   c == QLatin1Char('[')) {
            // A literal or a quoted name: one opaque word.
            flush();
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            int j = i + 1;
            while (j < n) {
                if (text.at(j) == close) {
                    // A doubled closing quote, as in 'it''s', is an escape and stays inside the
                    // literal; ']' is never treated as doubled.
                    if (j + 1 < n && text.at(j + 1) == close && close != QLatin1Char(']')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Every quoted run becomes the same word "'", so a keyword inside a literal, such as
            // 'DELETE', never counts as code. An unterminated quote runs to the end of the text.
            words << QStringLiteral("'");
            i = j;
        } else if (c == QLatin1Char('$') && (word.isEmpty())) {
            // A dollar-quoted body $tag$ ... $tag$ (PostgreSQL).
            static const QRegularExpression tagPattern(QStringLiteral("\\G\\$([A-Za-z_][A-Za-z0-9_]*)?\\$"));
            // \G anchors the match at i, so only a tag beginning exactly here counts; both "$$"
            // and "$body$" qualify.
            const auto m = tagPattern.match(text, i);
            if (m.hasMatch()) {
                const QString tag = m.captured(0);
                const int end = text.indexOf(tag, i + int(tag.size()));
                words << QStringLiteral("'");
                // i lands on the last character of the closing tag; a body with no closing tag
                // swallows the rest of the text.
                i = end < 0 ? n : end + int(tag.size()) - 1;
            } else {
                word += c;
            }
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
                   c == QLatin1Char('.')) {
            word += c;
        } else {
            // Any other character ends the current word; of these only ';', '(' and '=' are kept,
            // because the checks below look for them.
            flush();
            if (c == QLatin1Char(';')) {
                words << QStringLiteral(";");
                if (semicolons)
                    *semicolons << i;
            } else if (c == QLatin1Char('(') || c == QLatin1Char('=')) {
                words << QString(c);
            }
        }
    }
    flush();
    return words;
}

// PRAGMAs that take an argument in parentheses and still only read.
const QSet<QString> &readingPragmas()
{
    // Names are upper case because codeWords upper-cases every word it returns.
    static const QSet<QString> names{QStringLiteral("TABLE_INFO"),        QStringLiteral("TABLE_XINFO"),
                                     QStringLiteral("INDEX_INFO"),        QStringLiteral("INDEX_XINFO"),
                                     QStringLiteral("INDEX_LIST"),        QStringLiteral("FOREIGN_KEY_LIST"),
                                     QStringLiteral("FOREIGN_KEY_CHECK"), QStringLiteral("INTEGRITY_CHECK"),
                                     QStringLiteral("QUICK_CHECK"),       QStringLiteral("TABLE_LIST")};
    return names;
}

// PRAGMAs that change something even without a value.
const QSet<QString> &actingPragmas()
{
    static const QSet<QString> names{QStringLiteral("OPTIMIZE"), QStringLiteral("WAL_CHECKPOINT"),
                                     QStringLiteral("INCREMENTAL_VACUUM"), QStringLiteral("SHRINK_MEMORY")};
    return names;
}

} // namespace

QStringList splitSqlStatements(const QString &text)
{
    QList<int> semicolons;
    // Only the semicolon positions are wanted here; the word list is thrown away.
    codeWords(text, &semicolons);
    QStringList statements;
    int start = 0;
    // The text length acts as a closing cut, so the piece after the last semicolon is taken: for
    // "SELECT 1; SELECT 2" the cuts are 8 and 18, giving "SELECT 1" and " SELECT 2" before
    // trimming.
    semicolons << int(text.size());
    for (int end : semicolons) {
        const QString piece = text.mid(start, end - start);
        start = end + 1;
        // Each piece is tokenised again on its own; a piece that is empty or only a comment, e.g.
        // after a trailing ';', yields no words and is dropped.
        if (!codeWords(piece).isEmpty())
            statements << piece.trimmed();
    }
    return statements;
}

bool isReadOnlyStatement(const QString &statement)
{
    QStringList words = codeWords(statement);
    while (!words.isEmpty() && words.constLast() == QLatin1String(";"))
        words.removeLast();
    // A parenthesised query: (SELECT ...)
    while (!words.isEmpty() && words.constFirst() == QLatin1String("("))
        words.removeFirst();
    // A semicolon left after trimming the ends means more than one statement, which never counts
    // as reading.
    if (words.isEmpty() || words.contains(QStringLiteral(";")))
        return false;
    const QString verb = words.constFirst();
    // Checked against every word, not only the first: INTO catches SELECT ... INTO, and a WITH
    // whose body holds DELETE also counts as changing.
    static const QSet<QString> changing{
        QStringLiteral("INSERT"), QStringLiteral("UPDATE"),  QStringLiteral("DELETE"),
        QStringLiteral("MERGE"),  QStringLiteral("REPLACE"), QStringLiteral("UPSERT"),
        QStringLiteral("INTO"),   QStringLiteral("CREATE"),  QStringLiteral("DROP"),
        QStringLiteral("ALTER"),  QStringLiteral("TRUNCATE")};
    const auto anyChanging = [&] {
        for (const QString &w : words)
            if (changing.contains(w))
                return true;
        return false;
    };
    if (verb == QLatin1String("SELECT") || verb == QLatin1String("VALUES") ||
        verb == QLatin1String("TABLE") || verb == QLatin1String("WITH"))
        return !anyChanging();
    if (verb == QLatin1String("SHOW"))
        return true;
    if (verb == QLatin1String("EXPLAIN"))
        // EXPLAIN ANALYZE runs the statement it explains.
        return !words.contains(QStringLiteral("ANALYZE")) && !words.contains(QStringLiteral("ANALYSE"));
    if (verb == QLatin1String("PRAGMA")) {
        if (words.size() < 2 || words.contains(QStringLiteral("=")))
            return false;
        QString name = words.at(1);
        // A schema prefix is dropped: MAIN.TABLE_INFO becomes TABLE_INFO, since '.' stays inside
        // words.
        if (name.contains(QLatin1Char('.')))
            name = name.section(QLatin1Char('.'), -1);
        if (actingPragmas().contains(name))
            return false;
        // pragma(value) sets, except for the pragmas that take a table or index to look at.
        return !words.contains(QStringLiteral("(")) || readingPragmas().contains(name);
    }
    // Every other verb, including unknown ones, counts as changing and is asked about first.
    return false;
}

ConsoleStatementKind classifyConsoleText(const QString &text)
{
    const QStringList statements = splitSqlStatements(text);
    if (statements.isEmpty())
        return ConsoleStatementKind::Empty;
    if (statements.size() > 1)
        return ConsoleStatementKind::Several;
    return isReadOnlyStatement(statements.constFirst()) ? ConsoleStatementKind::ReadOnly
                                                        : ConsoleStatementKind::Changing;
}
