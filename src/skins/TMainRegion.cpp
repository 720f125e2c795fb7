/*
 * Turns a MainRegion expression into a window outline. Build cuts the text into terms, SplitTerm
 * separates each into operator, shape name and numbers, MakeShape makes a region of it, and the
 * running result is replaced by or combined with that region. A missing region is carried as
 * nullopt, which ends as NoRegion if it is still there after the last term.
 */
#include "TMainRegion.h"

#include "RegionShapes.h"
#include "SkinGeometry.h"
#include "SkinInteger.h"
#include "TSkinError.h"

#include <QStringList>

#include <optional>

namespace {

enum class TOperator
{
    None,
    And,
    Or,
    Xor,
};

struct TTerm
{
    TOperator Operator = TOperator::None;
    QString Shape;
    QString Numbers;
};

TOperator OperatorOf(const QString& text)
{
    if (text == u"and")
        return TOperator::And;
    if (text == u"or")
        return TOperator::Or;
    if (text == u"xor")
        return TOperator::Xor;
    return TOperator::None;
}

// Works by the first blank and the first brackets. "or rect(0,0,20,10)" has its blank at 2 and its
// bracket at 7, giving Or, "rect" and "0,0,20,10". Without an operator, a blank after the bracket
// leaves the shape name empty, so MakeShape makes nothing of the term. A missing ")" leaves the
// numbers empty.
TTerm SplitTerm(const QString& text)
{
    TTerm term;
    const qsizetype blank = text.indexOf(u' ');
    const qsizetype open = text.indexOf(u'(');
    const qsizetype close = text.indexOf(u')');
    term.Operator = OperatorOf(blank < 0 ? text : text.left(blank));
    if (open >= 0 && blank < 0)
        term.Shape = text.left(open);
    else if (open >= 0 && blank < open)
        term.Shape = text.mid(blank + 1, open - blank - 1);
    if (open >= 0 && close > open)
        term.Numbers = text.mid(open + 1, close - open - 1);
    return term;
}

class TNumbers
{
public:
    TNumbers(const QString& term, const QString& numbers) : FTerm(term)
    {
        if (!numbers.isEmpty())
            FParts = numbers.split(u',');
        // A "," at the very end starts no value.
        if (!FParts.isEmpty() && FParts.back().isEmpty())
            FParts.removeLast();
    }

    qsizetype Count() const { return FParts.size(); }

    // Checks a value only when a shape asks for it, so numbers beyond those a shape needs are
    // ignored. Blanks are not allowed here: "5, 6" fails at its second value. An empty value
    // between two commas fails too.
    int At(qsizetype index) const
    {
        const auto value = index < FParts.size() ? ParseSkinInteger(FParts[index], false) : std::nullopt;
        if (!value) {
            throw TSkinError(
                QStringLiteral("[main] MainRegion: term \"%1\": value %2 is missing or not an integer")
                    .arg(FTerm)
                    .arg(index + 1));
        }
        if (*value < kMinShapeCoordinate || *value > kMaxShapeCoordinate) {
            throw TSkinError(QStringLiteral("[main] MainRegion: term \"%1\": value %2 is outside %3 to %4")
                                 .arg(FTerm)
                                 .arg(index + 1)
                                 .arg(kMinShapeCoordinate)
                                 .arg(kMaxShapeCoordinate));
        }
        return *value;
    }

private:
    QString FTerm;
    QStringList FParts;
};

std::optional<TScanRegion> MakeShape(const QString& text, const TTerm& term)
{
    const TNumbers n(text, term.Numbers);
    if (term.Shape == u"rect")
        return RectRegion(n.At(0), n.At(1), n.At(2), n.At(3));
    if (term.Shape == u"round")
        return RoundRectRegion(n.At(0), n.At(1), n.At(2), n.At(3), n.At(4), n.At(5));
    if (term.Shape == u"elliptic")
        return EllipticRegion(n.At(0), n.At(1), n.At(2), n.At(3));
    if (term.Shape == u"polygon") {
        QList<QPoint> points;
        // Whole pairs only: five numbers give two points, and the fifth is not read.
        const qsizetype count = std::min(n.Count() / 2, TMainRegion::kMaxPolygonPoints);
        for (qsizetype k = 0; k < count; ++k)
            points.append(QPoint(n.At(2 * k), n.At(2 * k + 1)));
        // A polygon without points is a region the system cannot make.
        return points.isEmpty() ? std::nullopt : std::optional<TScanRegion>(PolygonRegion(points));
    }
    return std::nullopt;
}

// Build calls this only for a term that has an operator, so None does not reach the Xor branch.
TScanRegion::TOp OpOf(TOperator op)
{
    return op == TOperator::And  ? TScanRegion::TOp::And
           : op == TOperator::Or ? TScanRegion::TOp::Or
                                 : TScanRegion::TOp::Xor;
}

} // namespace

TMainRegion TMainRegion::Build(const QString& expression, QList<QRegion>* made)
{
    std::optional<TScanRegion> r = TScanRegion(kRegionClipSize);
    if (made)
        made->append(QRegion());
    // Anything past the limit is dropped before splitting, so the last term may be cut short.
    const QString text = expression.left(kMaxExpressionLength);
    if (text.isEmpty())
        return {};
    QStringList terms = text.split(u'!');
    // A "!" at the end closes the last term and starts no new one.
    if (text.endsWith(u'!'))
        terms.removeLast();
    for (const QString& termText : terms) {
        const TTerm term = SplitTerm(termText);
        std::optional<TScanRegion> s = MakeShape(termText, term);
        if (made && s)
            made->append(s->ToRegion());
        // A term without an operator starts over: it discards the result so far, even when its own
        // shape is unknown and leaves nullopt.
        if (term.Operator == TOperator::None)
            r = std::move(s);
        else if (r && s)
            r->Combine(*s, OpOf(term.Operator));
    }
    if (!r)
        return {TKind::NoRegion, {}};
    return {TKind::Shape, r->ToRegion()};
}
