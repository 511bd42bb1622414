// TwwTable: the line formats of the per-field lists, and the pruning of lines that name no
// field.
#include "data/wwtable.h"

#include "platform/strings.h"

// Skips Index separators from the left and returns the text up to the next separator, or to the
// end of the line. Example: "A;B;C" gives "B" for Index 1 and "C" for Index 2. Index 3 gives an
// empty string because the loop runs out of separators.
QString wwGetToken(const QString& Line, QChar Separator, int Index) {
    qsizetype start = 0;
    for (int i = 0; i < Index; ++i) {
        const qsizetype next = Line.indexOf(Separator, start);
        if (next < 0) return QString();
        start = next + 1;
    }
    const qsizetype end = Line.indexOf(Separator, start);
    return Line.mid(start, end < 0 ? -1 : end - start);
}

// Every line whose first token equals FieldName is read, so the last matching line wins. Kind and
// Parameters are left untouched when nothing matches. Example: "Name;CheckBox;True;False" gives
// Kind "CheckBox" and Parameters "True;False".
bool wwControlTypeOf(const TStrings* List, const QString& FieldName, QString& Kind,
                     QString& Parameters) {
    bool found = false;
    if (!List) return false;
    const QChar semicolon = QLatin1Char(';');
    for (int i = 0; i < List->Count(); ++i) {
        const QString line = List->Strings(i);
        if (wwGetToken(line, semicolon, 0) != FieldName) continue;
        found = true;
        Kind = wwGetToken(line, semicolon, 1);
        const qsizetype first = line.indexOf(semicolon);
        const qsizetype second = first < 0 ? -1 : line.indexOf(semicolon, first + 1);
        // Parameters is everything after the second semicolon, cut to 255 characters. A line
        // without a second semicolon gives the whole line.
        Parameters = (second < 0 ? line : line.mid(second + 1)).left(255);
    }
    return found;
}

TwwLookupDefinition wwParseLookupDefinition(const QString& Line) {
    const QStringList tokens = Line.split(QLatin1Char(';'));
    const auto token = [&](int i) { return i < tokens.size() ? tokens.at(i) : QString(); };
    TwwLookupDefinition d;
    d.LookupField = token(0);
    d.DatabaseName = token(1);
    d.TableName = token(2);
    d.DisplayField = token(3);
    // With fewer than six tokens, token 4 is the index name. Otherwise tokens 5 up to the one
    // before last become IndexFields, and token 4 and the last token are not kept. Example:
    // "F;D;T;S;x;A;B;z" gives IndexFields A and B.
    if (tokens.size() < 6)
        d.IndexName = token(4);
    else
        for (qsizetype i = 5; i + 1 < tokens.size(); ++i)
            d.IndexFields << tokens.at(i);
    return d;
}

std::vector<std::pair<QString, QString>> wwParseLookupLinks(const QString& Line) {
    std::vector<std::pair<QString, QString>> pairs;
    if (Line.isEmpty()) return pairs;
    const QStringList tokens = Line.split(QLatin1Char(';'));
    // Tokens are paired in order, and an odd count leaves the last one paired with an empty
    // string. Example: "A;B;C" gives (A,B) and (C,"").
    for (qsizetype i = 0; i < tokens.size(); i += 2)
        pairs.emplace_back(tokens.at(i), i + 1 < tokens.size() ? tokens.at(i + 1) : QString());
    return pairs;
}

// Lines outlive field changes (a field removed from a stored description); the ones that name
// no field would only mislead the controls.
void wwPruneFieldLists(const TDataSet& DataSet, TStrings* LookupFields, TStrings* LookupLinks,
                       TStrings* ControlType) {
    const QChar semicolon = QLatin1Char(';');
    // The loop runs backwards so that Delete does not shift lines not yet visited. LookupLinks is
    // deleted at the same index because its lines run parallel to LookupFields.
    if (LookupFields)
        for (int i = LookupFields->Count() - 1; i >= 0; --i) {
            if (DataSet.FindField(wwGetToken(LookupFields->Strings(i), semicolon, 0))) continue;
            LookupFields->Delete(i);
            if (LookupLinks && i < LookupLinks->Count()) LookupLinks->Delete(i);
        }
    if (ControlType)
        for (int i = ControlType->Count() - 1; i >= 0; --i)
            if (!DataSet.FindField(wwGetToken(ControlType->Strings(i), semicolon, 0)))
                ControlType->Delete(i);
}

void TwwTable::PruneFieldLists() {
    wwPruneFieldLists(*this, lookupFields_.get(), lookupLinks_.get(), controlType_.get());
}

void TwwTable::DoOnCalcFields() {
    // Pruning runs before the inherited calculation, so calculated lookups never see lines for
    // missing fields.
    PruneFieldLists();
    TTable::DoOnCalcFields();
}
