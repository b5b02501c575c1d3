#include "documents/DocModel.h"

#include "core/UDM.h"
#include "fb/Error.h"
#include "fb/Query.h"

LineKind LineKindOf(const QString& ctl) {
    const QString c = ctl.trimmed();
    if (c == ctlArticle) return LineKind::Article;
    if (c == ctlText) return LineKind::Text;
    if (c == ctlSubTotal) return LineKind::SubTotal;
    return LineKind::Blank;
}

QString LineKindCode(LineKind kind) {
    switch (kind) {
    case LineKind::Article: return ctlArticle;
    case LineKind::Text: return ctlText;
    case LineKind::SubTotal: return ctlSubTotal;
    case LineKind::Blank: break;
    }
    return ctlBlank;
}

int LineSignOf(LineKind kind) { return kind == LineKind::Text || kind == LineKind::SubTotal ? 0 : 1; }

QString PadDocNumber(const QString& number, int width) {
    const QString n = number.trimmed();
    if (n.isEmpty() || n.size() >= width) return n;
    return QString(width - n.size(), QLatin1Char('0')) + n;
}

namespace {
qint64 limitOf(int width) {
    qint64 limit = 1;
    for (int i = 0; i < width; ++i) limit *= 10;
    return limit; // the first number that no longer fits
}

int digitsOf(const NumberingRule& rule) { return rule.columnLength > 0 ? rule.columnLength : rule.width; }

// The number padded, or empty when it no longer fits the column.
QString fitted(qint64 n, const NumberingRule& rule) {
    if (n >= limitOf(digitsOf(rule))) return QString();
    return PadDocNumber(QString::number(n), rule.width);
}
} // namespace

int ColumnLength(fb::Connection& c, const QString& table, const QString& column) {
    fb::Query q(
        c,
        QStringLiteral("SELECT COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) FROM RDB$RELATION_FIELDS RF "
                       "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "WHERE RF.RDB$RELATION_NAME = :TBL AND RF.RDB$FIELD_NAME = :COL"));
    q.ParamByName(QStringLiteral("TBL")).AsString(table);
    q.ParamByName(QStringLiteral("COL")).AsString(column);
    q.Open();
    return q.Eof() || q.FieldByIndex(0).IsNull() ? 0 : int(q.FieldByIndex(0).AsInteger());
}

QString NextDocNumberText(TDM& dm, const NumberingRule& rule) {
    return fitted(dm.NextDocNumber(rule.headerTable), rule);
}

QString DailyNumber(fb::Connection& c, const QString& headerTable, const QDate& day) {
    const QString prefix = day.toString(QStringLiteral("MMdd"));
    // The counters of that prefix only: the day's numbers, whatever their dates.
    fb::Query q(c,
                QStringLiteral("SELECT MAX(NOFACT1) FROM %1 WHERE NOFACT1 STARTING WITH :PREFIX "
                               "AND TRIM(NOFACT1) SIMILAR TO '[0-9]{7}'")
                    .arg(headerTable));
    q.ParamByName(QStringLiteral("PREFIX")).AsString(prefix);
    q.Open();
    int counter = 1;
    if (!q.Eof() && !q.FieldByIndex(0).IsNull()) counter = q.FieldByIndex(0).AsString().trimmed().mid(4, 3).toInt() + 1;
    q.Close();
    if (counter > 999) return QString();
    return prefix + QStringLiteral("%1").arg(counter, 3, 10, QLatin1Char('0'));
}

QString NumbersExhaustedMessage(const NumberingRule& rule) {
    return QStringLiteral(
               "Tous les numéros de %1 sont utilisés (le dernier est %2) !\rAucun nouveau document ne peut être "
               "enregistré.")
        .arg(rule.docWord, rule.lastNumber());
}

QString DailyNumbersExhaustedMessage(const NumberingRule& rule) {
    return QStringLiteral("Les 999 numéros de %1 du jour sont utilisés !\rLa %1 ne peut pas être enregistrée.")
        .arg(rule.docWord);
}

std::optional<NumberedHeader> InsertNumberedDocHeader(TDM& dm, const NumberingRule& rule, const QVariantMap& values,
                                                      const QDate& day, QString* refusal, const NumberChoice& choice,
                                                      bool* taken) {
    QStringList columns{QStringLiteral("ID_FACT"), QStringLiteral("NOFACT")};
    if (rule.daily) columns << QStringLiteral("NOFACT1");
    for (auto it = values.begin(); it != values.end(); ++it)
        if (!columns.contains(it.key())) columns << it.key();
    QStringList params;
    for (const QString& c : columns) params << QLatin1Char(':') + c;
    // Table and column names come from the kinds' configurations, never from the user.
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(rule.headerTable, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));

    NumberedHeader h;
    QString refused;
    bool numberTaken = false;
    const bool ok = dm.WriteStep([&] {
        h.id = dm.GenId(rule.generator);
        fb::Query q(dm.NARDEX, sql);
        QString lastNumber, lastDaily; // what the previous attempt found taken
        for (int attempt = 0;; ++attempt) {
            if (!choice.number.isEmpty() && (attempt == 0 || choice.typed)) {
                // The number shown in the window: a longer one than the column
                // holds is refused before anything is tried. A typed number
                // stays the same whatever else is tried again.
                h.number = choice.number.trimmed();
                if (h.number.size() > digitsOf(rule)) {
                    refused = NumbersExhaustedMessage(rule);
                    return;
                }
            } else {
                h.number = NextDocNumberText(dm, rule);
            }
            // Never the same number twice: a number stored by a step that had
            // not committed when it was read is past the one just refused.
            if (!h.number.isEmpty() && !lastNumber.isEmpty() && h.number.toLongLong() <= lastNumber.toLongLong()) {
                const qint64 n = lastNumber.toLongLong() + 1;
                h.number = fitted(n, rule);
            }
            if (h.number.isEmpty()) {
                refused = NumbersExhaustedMessage(rule);
                return;
            }
            if (rule.daily && choice.dailyTyped) {
                h.daily = choice.daily.trimmed();
                if (h.daily.isEmpty()) {
                    refused = DailyNumbersExhaustedMessage(rule);
                    return;
                }
            } else if (rule.daily) {
                h.daily = DailyNumber(dm.NARDEX, rule.headerTable, day);
                if (!h.daily.isEmpty() && !lastDaily.isEmpty() && h.daily <= lastDaily) {
                    const int counter = lastDaily.mid(4, 3).toInt() + 1;
                    h.daily = counter > 999
                        ? QString()
                        : lastDaily.left(4) + QStringLiteral("%1").arg(counter, 3, 10, QLatin1Char('0'));
                }
                if (h.daily.isEmpty()) {
                    refused = DailyNumbersExhaustedMessage(rule);
                    return;
                }
            }

            q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(h.id);
            q.ParamByName(QStringLiteral("NOFACT")).AsString(h.number);
            if (rule.daily) q.ParamByName(QStringLiteral("NOFACT1")).AsString(h.daily);
            for (const QString& c : columns)
                if (c != QLatin1String("ID_FACT") && c != QLatin1String("NOFACT") && c != QLatin1String("NOFACT1"))
                    q.ParamByName(c).AsVariant(values.value(c));
            try {
                q.ExecSQL();
                return;
            } catch (const fb::Error& e) {
                // Another workstation stored that number meanwhile (the failed
                // statement is undone on its own): read the numbers again.
                // Only the numbers' own indexes are given up for the next number.
                if (!e.IsDuplicateKey() || !e.engineMessage().contains(QLatin1String("_NOFACT")) || attempt >= 1000)
                    throw;
                // The engine names the index: the second number's ends in NOFACT1.
                const bool dailyTaken = e.engineMessage().contains(QLatin1String("NOFACT1\""));
                // A number the user typed is not replaced by another one.
                if (dailyTaken ? choice.dailyTyped : choice.typed) {
                    numberTaken = true;
                    return;
                }
                if (dailyTaken)
                    lastDaily = h.daily;
                else
                    lastNumber = h.number;
            }
        }
    });
    if (taken) *taken = numberTaken;
    if (numberTaken) return std::nullopt;
    if (!refused.isEmpty()) {
        if (refusal) *refusal = refused;
        return std::nullopt;
    }
    if (!ok) return std::nullopt;
    return h;
}
