#include "TerminJson.h"

#include "model/CpuFeatures.h"
#include "model/HexString.h"
#include "model/JsonText.h"
#include "model/KCrypt.h"
#include "model/TextBlocks.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <simdjson.h>
#include <string_view>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tirsanel {

static_assert(TerminParser::kPadding >= simdjson::SIMDJSON_PADDING);

// ---------------------------------------------------------------------------------
// Writing

namespace {

bool hasSeriesGroup(quint8 typ)
{
    return typ == TerminTyp::Serie;
}

bool hasEndDay(quint8 typ)
{
    return typ == TerminTyp::Mehrtaegig || typ == TerminTyp::Serie || typ == TerminTyp::Tagesfarbe;
}

bool hasColour(quint8 typ)
{
    return typ == TerminTyp::Mehrtaegig || typ == TerminTyp::Tagesfarbe;
}

bool hasCheckBox(quint8 typ)
{
    return typ == TerminTyp::Termin || typ == TerminTyp::Aufgabe;
}

// Whole days of a date value, towards zero; a broken value gives day 0.
// The whole days of an end date. An absurd end of a damaged store or a foreign file is
// kept as it came (in the real form; readers cut reals in integer members towards
// zero), so saving never changes what it does not understand.
char* writeWholeDays(char* p, double value)
{
    if (std::isfinite(value) && std::fabs(value) > 9.0e15)
        return writeReal(p, std::trunc(value));
    if (!std::isfinite(value))
        return writeInteger(p, 0);
    return writeInteger(p, static_cast<qint64>(std::trunc(value)));
}

// Writes a literal without its terminating zero.
template <std::size_t N> char* put(char* p, const char (&literal)[N])
{
    std::memcpy(p, literal, N - 1);
    return p + N - 1;
}

char* putFlag(char* p, bool value)
{
    *p++ = value ? '1' : '0';
    return p;
}

char* putHexText(char* p, QStringView text)
{
    *p++ = '"';
    p = writeHexString(p, text);
    *p++ = '"';
    return p;
}

// Room for every key, separator and number an object can hold; the texts come on top.
constexpr qsizetype kFixedPartBound = 256 + 3 * kMaxRealChars + 8 * kMaxIntegerChars;

qsizetype estimatedSize(const TTermin& t)
{
    return 200 + 4 * (t.Text.size() + t.Links.size() + t.Liste.size()) + 2 * t.STException.size();
}

qsizetype objectBound(const TTermin& t, qsizetype hexTextUnits)
{
    return kFixedPartBound + 4 * hexTextUnits + maxJsonMaskiertChars(t.STException.size() + t.TUID.size());
}

// The object written straight into `out`, which grows once by an upper bound and is
// cut back to what was written.
void writeTerminJson(QByteArray& out, const TTermin& t, QStringView text, QStringView links,
                     QStringView liste)
{
    const qsizetype bound = objectBound(t, text.size() + links.size() + liste.size());
    const qsizetype start = out.size();
    out.resize(start + bound);
    char* p = out.data() + start;

    const quint8 typ = t.Typ;
    p = put(p, "{\"Typ\":");
    p = writeInteger(p, typ);
    p = put(p, ",\"Datum\":");
    p = writeReal(p, t.DatumZeit);
    if (hasEndDay(typ)) {
        p = put(p, ",\"DatumEnde\":");
        p = writeWholeDays(p, t.DatumZeitEnde);
    }
    if (hasColour(typ)) {
        p = put(p, ",\"TFcolor\":");
        p = writeInteger(p, t.TFcolor);
    }
    if (hasSeriesGroup(typ)) {
        p = put(p, ",\"STconfi\":");
        p = writeInteger(p, t.STconfi);
        p = put(p, ",\"STconfiN\":");
        p = writeInteger(p, t.STconfiNumber);
        p = put(p, ",\"STException\":\"");
        p = writeJsonMaskiert(p, t.STException);
        p = put(p, "\",\"checkable\":");
        p = putFlag(p, t.checkable);
    }
    if (hasCheckBox(typ)) {
        p = put(p, ",\"checked\":");
        p = putFlag(p, t.checked);
        p = put(p, ",\"checkable\":");
        p = putFlag(p, t.checkable);
    }
    p = put(p, ",\"Termin\":");
    p = putHexText(p, text);
    if (!t.Links.isEmpty()) {
        p = put(p, ",\"Links\":");
        p = putHexText(p, links);
    }
    if (!t.Liste.isEmpty()) {
        p = put(p, ",\"Liste\":");
        p = putHexText(p, liste);
    }
    // The identity is masked like any other string: one arriving from a peer may
    // hold any character, and a raw quote would break the whole store.
    p = put(p, ",\"TUID\":\"");
    p = writeJsonMaskiert(p, t.TUID);
    p = put(p, "\",\"TS\":");
    p = writeReal(p, t.Timestamp);
    p = put(p, ",\"Rev\":");
    p = writeInteger(p, t.Rev);
    if (t.del == 1)
        p = put(p, ",\"del\":1");
    if (t.k > 0) {
        p = put(p, ",\"k\":");
        p = writeInteger(p, t.k);
    }
    *p++ = '}';
    out.resize(p - out.constData());
}

} // namespace

bool appendTerminJson(QByteArray& out, const TTermin& t, bool protect, const QString& password)
{
    if (!protect) {
        writeTerminJson(out, t, t.Text, t.Links, t.Liste);
        return true;
    }
    const std::optional<QString> text = KEncrypt(t.Text, password);
    const std::optional<QString> links = t.Links.isEmpty() ? QString() : KEncrypt(t.Links, password);
    const std::optional<QString> liste = t.Liste.isEmpty() ? QString() : KEncrypt(t.Liste, password);
    // Never the plain text in place of a protected one.
    if (!text || !links || !liste)
        return false;
    writeTerminJson(out, t, *text, *links, *liste);
    return true;
}

QString TerminToJSONString(const TTermin& termin, bool protect, const QString& password)
{
    QByteArray out;
    out.reserve(estimatedSize(termin));
    if (!appendTerminJson(out, termin, protect, password))
        return {};
    return QString::fromUtf8(out);
}

QString TerminToJSONString(const TerminPtr& termin, bool protect, const QString& password)
{
    return TerminToJSONString(*termin, protect, password);
}

bool appendTermineJSONArray(QByteArray& out, const TerminListe& termine, bool protect,
                            const QString& password)
{
    // Reserved for the worst case, so that no object ever moves the buffer; pages
    // that are never written cost no memory.
    qsizetype bound = out.size() + 2;
    for (const TerminPtr& t : termine)
        bound += objectBound(*t, t->Text.size() + t->Links.size() + t->Liste.size()) + 1;
    if (protect)
        bound += termine.size() * 3 * 96; // salt and counter of up to three texts
    out.reserve(bound);
    out.append('[');
    bool first = true;
    for (const TerminPtr& t : termine) {
        Q_ASSERT(t);
        if (!first)
            out.append(',');
        first = false;
        if (!appendTerminJson(out, *t, protect, password))
            return false;
    }
    out.append(']');
    return true;
}

QByteArray TermineToJSONArray(const TerminListe& termine, bool protect, const QString& password)
{
    QByteArray out;
    if (!appendTermineJSONArray(out, termine, protect, password))
        return {};
    return out;
}

// ---------------------------------------------------------------------------------
// Reading

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

qint64 readInteger(const element& v)
{
    switch (v.type()) {
    case element_type::INT64:
        return v.get_int64().value_unsafe();
    case element_type::UINT64:
        return static_cast<qint64>(v.get_uint64().value_unsafe());
    case element_type::DOUBLE: {
        const double d = v.get_double().value_unsafe();
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return 0;
        return static_cast<qint64>(std::trunc(d));
    }
    case element_type::BOOL:
        return v.get_bool().value_unsafe() ? 1 : 0;
    default:
        return 0;
    }
}

double readReal(const element& v)
{
    switch (v.type()) {
    case element_type::INT64:
        return static_cast<double>(v.get_int64().value_unsafe());
    case element_type::UINT64:
        return static_cast<double>(v.get_uint64().value_unsafe());
    case element_type::DOUBLE:
        return v.get_double().value_unsafe();
    case element_type::BOOL:
        return v.get_bool().value_unsafe() ? 1 : 0;
    default:
        return 0;
    }
}

// Values of the single-pass parser are read from their text: asking the parser for a
// value's type, then its number type, then the number reads each number three times
// and is most of what loading a large store costs. Anything that is not plainly valid
// throws, which sends the whole text down the careful path.
struct Scalar
{
    enum class Art
    {
        Anderes, // string, null, object or array: reads as missing
        Ganzzahl,
        Reell,
        Wahrheitswert,
    };
    Art art = Art::Anderes;
    qint64 ganz = 0;
    double reell = 0;
};

[[noreturn]] void unerwartet()
{
    throw simdjson::simdjson_error(simdjson::NUMBER_ERROR);
}

bool istZiffer(char c)
{
    return c >= '0' && c <= '9';
}

constexpr double kExakteZehnerpotenzen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

constexpr quint64 kZehnerpotenzen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Reads the run of digits at `p` into `ziffern` (as ziffern * 10 + digit per digit,
// wrapping as that does) and returns its end. Without kBegrenzt it reads eight bytes
// at a time, past the end of the run: the parser's padding behind the text makes
// that safe, and the byte at `end` stops the run.
template <bool kBegrenzt>
Q_ALWAYS_INLINE const char* ziffernFolge(const char* p, const char* end, quint64& ziffern)
{
    if constexpr (kBegrenzt || Q_BYTE_ORDER == Q_BIG_ENDIAN) {
        for (; (!kBegrenzt || p < end) && istZiffer(*p); ++p)
            ziffern = ziffern * 10 + static_cast<quint64>(*p - '0');
        return p;
    } else {
        Q_UNUSED(end);
        for (;;) {
            quint64 acht;
            std::memcpy(&acht, p, sizeof acht);
            // Digits become their values; every other byte gets its top bit set below.
            const quint64 werte = acht ^ 0x3030303030303030ULL;
            const quint64 keineZiffer =
                (((werte & 0x7F7F7F7F7F7F7F7FULL) + 0x7676767676767676ULL) | werte) & 0x8080808080808080ULL;
            const int n = std::countr_zero(keineZiffer) / 8;
            if (n == 0)
                return p;
            // The n digits moved to the top, zeros in front of them, then all eight
            // combined pairwise as one number.
            quint64 v = werte << (8 * (8 - n));
            v = v * 10 + (v >> 8);
            v = (((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
                 (((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
                32;
            ziffern = ziffern * kZehnerpotenzen[n] + v;
            p += n;
            if (n < 8)
                return p;
        }
    }
}

// Reads the longest number in JSON's own grammar at `p` and returns its end. Integers
// of up to 18 digits are read here, every other number through from_chars; the rare
// ones outside double's range, longer integers and "-0" are left to the careful path,
// which reads them as it always has. Without kBegrenzt it does not watch for `end`:
// the byte there must be none that a number may hold.
template <bool kBegrenzt> const char* zahlLesen(const char* p, const char* end, Scalar& s)
{
    const char* const anfang = p;
    const bool negativ = *p == '-';
    if (negativ)
        ++p;
    // The digits as an integer as long as they fit; it is used only then.
    quint64 ziffern = 0;
    const char* const ziffernAnfang = p;
    if ((!kBegrenzt || p < end) && *p == '0')
        ++p;
    else if ((!kBegrenzt || p < end) && *p >= '1' && *p <= '9')
        p = ziffernFolge<kBegrenzt>(p, end, ziffern);
    else
        unerwartet();
    const ptrdiff_t ganzeZiffern = p - ziffernAnfang;
    ptrdiff_t bruchZiffern = 0;
    bool ganz = true;
    if ((!kBegrenzt || p < end) && *p == '.') {
        ganz = false;
        const char* start = ++p;
        p = ziffernFolge<kBegrenzt>(p, end, ziffern);
        if (p == start)
            unerwartet();
        bruchZiffern = p - start;
    }
    bool exponent = false;
    if ((!kBegrenzt || p < end) && (*p == 'e' || *p == 'E')) {
        ganz = false;
        exponent = true;
        ++p;
        if ((!kBegrenzt || p < end) && (*p == '+' || *p == '-'))
            ++p;
        const char* start = p;
        while ((!kBegrenzt || p < end) && istZiffer(*p))
            ++p;
        if (p == start)
            unerwartet();
    }
    if (ganz) {
        if (ganzeZiffern > 18 || (negativ && ziffern == 0))
            unerwartet();
        s.art = Scalar::Art::Ganzzahl;
        s.ganz = negativ ? -static_cast<qint64>(ziffern) : static_cast<qint64>(ziffern);
        return p;
    }
    s.art = Scalar::Art::Reell;
    // Up to 15 digits without an exponent (every time stamp this program writes): the
    // digits as an integer and the power of ten are both exact doubles, so one
    // division rounds exactly as the general conversion does.
    if (!exponent && ganzeZiffern + bruchZiffern <= 15) {
        s.reell = static_cast<double>(ziffern) / kExakteZehnerpotenzen[bruchZiffern];
        if (negativ)
            s.reell = -s.reell;
        return p;
    }
    const auto r = std::from_chars(anfang, p, s.reell);
    if (r.ec != std::errc() || r.ptr != p)
        unerwartet();
    return p;
}

// A number token as a whole; anything behind the number is not plainly valid.
Scalar readNumber(std::string_view t)
{
    Scalar s;
    if (zahlLesen<true>(t.data(), t.data() + t.size(), s) != t.data() + t.size())
        unerwartet();
    return s;
}

Scalar readScalar(std::string_view t)
{
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r'))
        t.remove_suffix(1);
    if (t.empty())
        unerwartet();
    const char c = t.front();
    if (c == '-' || istZiffer(c))
        return readNumber(t);
    Scalar s;
    if (t == "true" || t == "false") {
        s.art = Scalar::Art::Wahrheitswert;
        s.ganz = t.size() == 4 ? 1 : 0;
        return s;
    }
    // The parser checks what it passes over; a value of another kind reads as missing.
    if (c == '"' || c == '{' || c == '[' || t == "null")
        return s;
    unerwartet();
}

Scalar readScalar(simdjson::ondemand::value v)
{
    return readScalar(v.raw_json_token());
}

// A value as it stands in the text, for the reader of the writer's own form: the
// whole token, a string with its quotes.
struct Token
{
    std::string_view text;
    // A number is read where it is found, and only once.
    bool zahl = false;
    Scalar wert;
};

Q_ALWAYS_INLINE Scalar readScalar(const Token& v)
{
    return v.zahl ? v.wert : readScalar(v.text);
}

template <typename Value> Q_ALWAYS_INLINE qint64 readInteger(const Value& v)
{
    const Scalar s = readScalar(v);
    switch (s.art) {
    case Scalar::Art::Ganzzahl:
    case Scalar::Art::Wahrheitswert:
        return s.ganz;
    case Scalar::Art::Reell:
        if (!std::isfinite(s.reell) || std::fabs(s.reell) >= 9.2e18)
            return 0;
        return static_cast<qint64>(std::trunc(s.reell));
    default:
        return 0;
    }
}

template <typename Value> Q_ALWAYS_INLINE double readReal(const Value& v)
{
    const Scalar s = readScalar(v);
    switch (s.art) {
    case Scalar::Art::Ganzzahl:
    case Scalar::Art::Wahrheitswert:
        return static_cast<double>(s.ganz);
    case Scalar::Art::Reell:
        return s.reell;
    default:
        return 0;
    }
}

// A string without escapes is taken straight from the input: only the rare escaped
// one is copied by the parser.
std::string_view readString(simdjson::ondemand::value v)
{
    const std::string_view token = v.raw_json_token();
    if (token.empty() || token.front() != '"')
        return {};
    // The token reaches from the opening quote to the next structural character, so
    // the closing quote lies within it.
    const char* start = token.data() + 1;
    const auto* end = static_cast<const char*>(std::memchr(start, '"', token.size() - 1));
    if (end && !std::memchr(start, '\\', static_cast<size_t>(end - start)))
        return {start, static_cast<size_t>(end - start)};
    return v.get_string().value();
}

std::string_view readString(const Token& v)
{
    if (v.text.size() < 2 || v.text.front() != '"')
        return {};
    return v.text.substr(1, v.text.size() - 2);
}

// The same for keys; the rare escaped key is unescaped by the parser.
std::string_view readKey(simdjson::ondemand::field& field)
{
    const char* start = field.key().raw();
    for (const char* p = start;; ++p) {
        if (*p == '"')
            return {start, static_cast<size_t>(p - start)};
        if (*p == '\\')
            return field.unescaped_key().value();
    }
}

std::string_view readString(const element& v)
{
    if (v.type() != element_type::STRING)
        return {};
    return v.get_string().value_unsafe();
}

QString utf8Text(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// At most the first `limit` UTF-16 code units of a UTF-8 text; plain ASCII (every
// identity we create) skips the decoder and the second string.
QString utf8TextCut(std::string_view s, qsizetype limit)
{
    const qsizetype size = static_cast<qsizetype>(s.size());
    if (size <= limit) {
        bool ascii = true;
        for (const char c : s)
            ascii &= static_cast<unsigned char>(c) < 0x80;
        if (ascii)
            return QString::fromLatin1(s.data(), size);
    }
    return utf8Text(s).left(limit);
}

QString hexText(std::string_view s)
{
    return HexBytesToStr(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
}

// The same three conversions with the texts placed in shared blocks. Empty texts and
// the rare ones the blocks do not take come from the functions above, so that both
// give the same texts, down to null and empty.
QString utf8Text(std::string_view s, TextBlocks& blocks)
{
    // A member that is missing, as the exceptions of all but series are.
    if (!s.data())
        return {};
    if (s.empty())
        return utf8Text(s);
    QString text = blocks.ascii(s);
    return text.isNull() ? utf8Text(s) : text;
}

QString utf8TextCut(std::string_view s, qsizetype limit, TextBlocks& blocks)
{
    if (s.empty() || static_cast<qsizetype>(s.size()) > limit)
        return utf8TextCut(s, limit);
    QString text = blocks.ascii(s);
    return text.isNull() ? utf8TextCut(s, limit) : text;
}

QString hexText(std::string_view s, TextBlocks& blocks)
{
    const QByteArrayView digits(s.data(), static_cast<qsizetype>(s.size()));
    if (digits.isEmpty())
        return hexText(s);
    return blocks.make(hexDecodedUnitsBound(digits.size()),
                       [digits](char16_t* dst) { return HexBytesToUtf16(digits, dst); });
}

// The members an entry object may hold; any other key is passed over.
enum class Feld : quint8
{
    Unbekannt,
    K,
    TS,
    Typ,
    Rev,
    Del,
    TUID,
    Datum,
    Links,
    Liste,
    Termin,
    TFcolor,
    STconfi,
    Checked,
    STconfiN,
    DatumEnde,
    Checkable,
    STException,
};

Feld feldVon(std::string_view key)
{
    switch (key.size()) {
    case 1:
        return key == "k" ? Feld::K : Feld::Unbekannt;
    case 2:
        return key == "TS" ? Feld::TS : Feld::Unbekannt;
    case 3:
        if (key == "Typ")
            return Feld::Typ;
        if (key == "Rev")
            return Feld::Rev;
        return key == "del" ? Feld::Del : Feld::Unbekannt;
    case 4:
        return key == "TUID" ? Feld::TUID : Feld::Unbekannt;
    case 5:
        if (key == "Datum")
            return Feld::Datum;
        if (key == "Links")
            return Feld::Links;
        return key == "Liste" ? Feld::Liste : Feld::Unbekannt;
    case 6:
        return key == "Termin" ? Feld::Termin : Feld::Unbekannt;
    case 7:
        if (key == "TFcolor")
            return Feld::TFcolor;
        if (key == "STconfi")
            return Feld::STconfi;
        return key == "checked" ? Feld::Checked : Feld::Unbekannt;
    case 8:
        return key == "STconfiN" ? Feld::STconfiN : Feld::Unbekannt;
    case 9:
        if (key == "DatumEnde")
            return Feld::DatumEnde;
        return key == "checkable" ? Feld::Checkable : Feld::Unbekannt;
    case 11:
        return key == "STException" ? Feld::STException : Feld::Unbekannt;
    default:
        return Feld::Unbekannt;
    }
}

// The members of one object, gathered in one walk so that member order and
// unknown keys do not matter.
struct Members
{
    // The end day is kept as a double: an absurd end of a damaged file must survive a
    // load and a save unchanged, and no qint64 holds it.
    double datumEnde = 0;
    qint64 typ = 0, tfcolor = 0, stconfi = 0, stconfiN = 0, rev = 0, del = 0, k = 0;
    double datum = 0, ts = 0;
    bool checked = false, checkable = false;
    std::string_view termin, links, liste, tuid, stException;

    template <typename Value> void take(std::string_view key, const Value& v) { take(feldVon(key), v); }

    template <typename Value> void take(Feld feld, const Value& v)
    {
        switch (feld) {
        case Feld::K:
            k = readInteger(v);
            break;
        case Feld::TS:
            ts = readReal(v);
            break;
        case Feld::Typ:
            typ = readInteger(v);
            break;
        case Feld::Rev:
            rev = readInteger(v);
            break;
        case Feld::Del:
            del = readInteger(v);
            break;
        case Feld::TUID:
            tuid = readString(v);
            break;
        case Feld::Datum:
            datum = readReal(v);
            break;
        case Feld::Links:
            links = readString(v);
            break;
        case Feld::Liste:
            liste = readString(v);
            break;
        case Feld::Termin:
            termin = readString(v);
            break;
        case Feld::TFcolor:
            tfcolor = readInteger(v);
            break;
        case Feld::STconfi:
            stconfi = readInteger(v);
            break;
        case Feld::Checked:
            checked = readReal(v) != 0;
            break;
        case Feld::STconfiN:
            stconfiN = readInteger(v);
            break;
        case Feld::DatumEnde:
            datumEnde = std::trunc(readReal(v));
            break;
        case Feld::Checkable:
            checkable = readReal(v) != 0;
            break;
        case Feld::STException:
            stException = readString(v);
            break;
        case Feld::Unbekannt:
            break;
        }
    }
};

} // namespace

namespace {

// The numbers and flags of an entry; its texts are left as they are.
void applyZahlen(const Members& m, TTermin& t)
{
    t.DatumZeit = m.datum;
    t.Timestamp = m.ts;
    t.Typ = static_cast<quint8>(m.typ & 0xFF);
    t.Rev = static_cast<qint32>(m.rev);
    t.del = static_cast<qint32>(m.del);
    t.k = static_cast<qint32>(m.k);
    t.checked = false;
    t.checkable = false;

    switch (t.Typ) {
    case TerminTyp::Termin:
        t.checked = m.checked;
        t.checkable = m.checkable;
        break;
    case TerminTyp::Mehrtaegig:
    case TerminTyp::Tagesfarbe:
        t.DatumZeitEnde = m.datumEnde;
        t.TFcolor = static_cast<qint32>(m.tfcolor);
        break;
    case TerminTyp::Serie:
        t.DatumZeitEnde = m.datumEnde;
        t.STconfi = static_cast<qint32>(m.stconfi);
        t.STconfiNumber = static_cast<qint32>(m.stconfiN);
        t.checkable = m.checkable;
        break;
    case TerminTyp::Aufgabe:
        t.checked = m.checked;
        t.checkable = m.checkable;
        break;
    default:
        break;
    }
}

void applyTexte(const Members& m, TTermin& t)
{
    t.TUID = utf8TextCut(m.tuid, 8);
    t.Text = hexText(m.termin);
    t.Links = hexText(m.links);
    t.STException = utf8Text(m.stException);
    if (t.Typ == TerminTyp::Aufgabe)
        t.Liste = hexText(m.liste);
}

void applyTexte(const Members& m, TTermin& t, TextBlocks& blocks)
{
    t.TUID = utf8TextCut(m.tuid, 8, blocks);
    t.Text = hexText(m.termin, blocks);
    t.Links = hexText(m.links, blocks);
    t.STException = utf8Text(m.stException, blocks);
    if (t.Typ == TerminTyp::Aufgabe)
        t.Liste = hexText(m.liste, blocks);
}

void apply(const Members& m, TTermin& t)
{
    applyZahlen(m, t);
    applyTexte(m, t);
}

void apply(const Members& m, TTermin& t, TextBlocks& blocks)
{
    applyZahlen(m, t);
    applyTexte(m, t, blocks);
}

} // namespace

void FillTermin(const simdjson::dom::object& object, TTermin& termin)
{
    Members m;
    for (const auto field : object)
        m.take(field.key, field.value);
    apply(m, termin);
}

bool FillTermin(const QByteArray& objectJson, TTermin& termin)
{
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(objectJson.constData(), static_cast<size_t>(objectJson.size())).get(root))
        return false;
    simdjson::dom::object object;
    if (root.get_object().get(object))
        return false;
    FillTermin(object, termin);
    return true;
}

// ---------------------------------------------------------------------------------
// Array parser

namespace {

// Hands out fresh entries that live in shared blocks: one allocation for a block of
// entries instead of one per entry, which makes reading and later freeing a large
// store much cheaper. Every entry shares the ownership of its block, so an entry
// stays valid as long as anyone holds it, exactly as if it had its own allocation.
class FreshEntries
{
public:
    TerminPtr next()
    {
        if (m_used == kBlockSize) {
            m_block = std::make_shared<TTermin[]>(kBlockSize, TTermin(TTermin::Blank{}));
            m_used = 0;
        }
        return TerminPtr(m_block, &m_block[m_used++]);
    }

private:
    static constexpr int kBlockSize = 64;
    std::shared_ptr<TTermin[]> m_block;
    int m_used = kBlockSize;
};

} // namespace

namespace {

// The reader's finding in the words of this program's users.
QString fehlerText(simdjson::error_code error)
{
    switch (error) {
    case simdjson::EMPTY:
        return QStringLiteral("die Datei ist leer");
    case simdjson::UNCLOSED_STRING:
        return QStringLiteral("ein Text in Anführungszeichen ist nicht abgeschlossen");
    case simdjson::STRING_ERROR:
    case simdjson::UNESCAPED_CHARS:
        return QStringLiteral("ein Text in Anführungszeichen ist ungültig");
    case simdjson::NUMBER_ERROR:
    case simdjson::NUMBER_OUT_OF_RANGE:
        return QStringLiteral("eine Zahl ist ungültig");
    case simdjson::T_ATOM_ERROR:
    case simdjson::F_ATOM_ERROR:
    case simdjson::N_ATOM_ERROR:
        return QStringLiteral("ein Wert ist ungültig");
    case simdjson::UTF8_ERROR:
        return QStringLiteral("ungültige Zeichen (kein UTF-8)");
    case simdjson::DEPTH_ERROR:
        return QStringLiteral("zu tief verschachtelt");
    case simdjson::CAPACITY:
    case simdjson::MEMALLOC:
        return QStringLiteral("zu groß zum Lesen");
    default:
        return QStringLiteral("der Aufbau ist fehlerhaft");
    }
}

// "bei Zeichen 1234 (Zeile 1, Spalte 1234)"; counts bytes, as an editor's
// byte offset would.
QString stelle(const char* data, size_t size, size_t offset)
{
    offset = std::min(offset, size);
    qsizetype zeile = 1;
    size_t zeilenAnfang = 0;
    for (size_t i = 0; i < offset; ++i) {
        if (data[i] == '\n') {
            ++zeile;
            zeilenAnfang = i + 1;
        }
    }
    return QStringLiteral("bei Zeichen %1 (Zeile %2, Spalte %3)")
        .arg(offset + 1)
        .arg(zeile)
        .arg(offset - zeilenAnfang + 1);
}

} // namespace

namespace {

bool istLeerraum(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The closing quote of a string whose text starts at `p`, or nullptr when the text
// holds an escape, a control character or a byte outside ASCII before it, or does
// not end before `end`. Reads up to 31 bytes beyond `end` (the parser's padding).
#if defined(__x86_64__) && defined(__GNUC__)
// The texts are most of the store's bytes; a processor with AVX2 looks at 32 of them
// at a time. Chosen while the program runs, so a build for any x86-64 uses it.
__attribute__((target("avx2"))) const char* schlichtesStringEndeAvx2(const char* p, const char* end)
{
    const __m256i quote = _mm256_set1_epi8('"');
    const __m256i backslash = _mm256_set1_epi8('\\');
    const __m256i space = _mm256_set1_epi8(0x20);
    for (; p < end; p += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        // Signed bytes: those at or above 0x80 count as below the space.
        const __m256i halt =
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, quote), _mm256_cmpeq_epi8(v, backslash)),
                            _mm256_cmpgt_epi8(space, v));
        const auto maske = static_cast<unsigned>(_mm256_movemask_epi8(halt));
        if (maske != 0) {
            const char* at = p + __builtin_ctz(maske);
            return at < end && *at == '"' ? at : nullptr;
        }
    }
    return nullptr;
}

#endif

const char* schlichtesStringEnde(const char* p, const char* end)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (cpuHasAvx2())
        return schlichtesStringEndeAvx2(p, end);
#endif
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(0x20);
    for (; p < end; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Signed bytes: those at or above 0x80 count as below the space.
        const __m128i halt = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)), _mm_cmplt_epi8(v, space));
        const int maske = _mm_movemask_epi8(halt);
        if (maske != 0) {
            const char* at = p + __builtin_ctz(static_cast<unsigned>(maske));
            return at < end && *at == '"' ? at : nullptr;
        }
    }
    return nullptr;
#else
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"')
            return p;
        if (c == '\\' || c < 0x20 || c >= 0x80)
            return nullptr;
    }
    return nullptr;
#endif
}

// Reads the form this program writes (no white space between the members, keys
// without escapes, texts in plain ASCII) directly, without a general JSON parser:
// that is most of the speed of loading a large store. Whatever else it meets
// (white space, escapes, other bytes, nesting, values of other kinds in odd
// places) makes it give up, and the general readers take the text as before.
// Each value is read by the same functions as theirs, so both agree on every text
// this one accepts.
class SchreiberFormLeser
{
public:
    SchreiberFormLeser(const char* begin, const char* end, const TerminParser::Auswahl& auswahl)
        : m_begin(begin), m_end(end), m_auswahl(auswahl)
    {
    }

    bool lesen(TerminListe& termine) const
    {
        try {
            return liste(termine);
        } catch (const simdjson::simdjson_error&) {
            return false;
        }
    }

private:
    // Each step takes the position to read at and returns the position after what it
    // read, or nullptr when the text is not in the writer's form there.
    bool liste(TerminListe& termine) const
    {
        // The byte behind the text (the parser's padding) ends every number, so the
        // numbers need not watch for the end of the text.
        const char hinten = *m_end;
        if (istZiffer(hinten) || hinten == '.' || hinten == 'e' || hinten == 'E' || hinten == '+' ||
            hinten == '-')
            return false;
        const char* p = leerraum(m_begin);
        if (p == m_end || *p != '[')
            return false;
        ++p;
        FreshEntries fresh;
        TextBlocks texte;
        if (p < m_end && *p == ']') {
            ++p;
        } else {
            for (;;) {
                Members m;
                p = objekt(p, m);
                if (!p || p == m_end)
                    return false;
                if (ausgewaehlt(m)) {
                    TerminPtr termin = fresh.next();
                    apply(m, *termin, texte);
                    termine.append(std::move(termin));
                }
                const char c = *p++;
                if (c == ']')
                    break;
                if (c != ',')
                    return false;
            }
        }
        return leerraum(p) == m_end;
    }

    const char* objekt(const char* p, Members& m) const
    {
        if (p == m_end || *p != '{')
            return nullptr;
        ++p;
        if (p < m_end && *p == '}')
            return p + 1;
        for (;;) {
            if (p == m_end || *p != '"')
                return nullptr;
            Feld feld = Feld::Unbekannt;
            p = schluessel(p + 1, feld);
            if (!p || m_end - p < 2 || p[1] != ':')
                return nullptr;
            Token wert;
            p = wertLesen(p + 2, wert);
            if (!p)
                return nullptr;
            m.take(feld, wert);
            // A value ends where the object goes on or closes.
            if (p == m_end)
                return nullptr;
            const char c = *p++;
            if (c == '}')
                return p;
            if (c != ',')
                return nullptr;
        }
    }

    // The closing quote of the key whose text starts at `p`. The keys this program
    // writes are recognised by their text alone; any other is looked for as a string.
    const char* schluessel(const char* p, Feld& feld) const
    {
        // The comparisons may read into the padding behind the text; a key found
        // there ends too late for the caller, which checks for the colon in the text.
        // The key's closing quote when `text` (the key and its quote) stands at `p`.
        auto ist = [p, &feld](const auto& text, Feld f) -> const char* {
            if (std::memcmp(p, text, sizeof(text) - 1) != 0)
                return nullptr;
            feld = f;
            return p + sizeof(text) - 2;
        };
        switch (*p) {
        case 'T':
            if (const char* e = ist("Typ\"", Feld::Typ))
                return e;
            if (const char* e = ist("TS\"", Feld::TS))
                return e;
            if (const char* e = ist("TUID\"", Feld::TUID))
                return e;
            if (const char* e = ist("Termin\"", Feld::Termin))
                return e;
            if (const char* e = ist("TFcolor\"", Feld::TFcolor))
                return e;
            break;
        case 'D':
            if (const char* e = ist("Datum\"", Feld::Datum))
                return e;
            if (const char* e = ist("DatumEnde\"", Feld::DatumEnde))
                return e;
            break;
        case 'R':
            if (const char* e = ist("Rev\"", Feld::Rev))
                return e;
            break;
        case 'c':
            if (const char* e = ist("checked\"", Feld::Checked))
                return e;
            if (const char* e = ist("checkable\"", Feld::Checkable))
                return e;
            break;
        case 'L':
            if (const char* e = ist("Links\"", Feld::Links))
                return e;
            if (const char* e = ist("Liste\"", Feld::Liste))
                return e;
            break;
        case 'S':
            if (const char* e = ist("STconfi\"", Feld::STconfi))
                return e;
            if (const char* e = ist("STconfiN\"", Feld::STconfiN))
                return e;
            if (const char* e = ist("STException\"", Feld::STException))
                return e;
            break;
        case 'd':
            if (const char* e = ist("del\"", Feld::Del))
                return e;
            break;
        case 'k':
            if (const char* e = ist("k\"", Feld::K))
                return e;
            break;
        default:
            break;
        }
        const char* ende = schlichtesStringEnde(p, m_end);
        if (ende)
            feld = feldVon(std::string_view(p, static_cast<size_t>(ende - p)));
        return ende;
    }

    const char* wertLesen(const char* p, Token& wert) const
    {
        if (p == m_end)
            return nullptr;
        const char* start = p;
        const char c = *p;
        if (c == '"') {
            const char* ende = schlichtesStringEnde(p + 1, m_end);
            if (!ende)
                return nullptr;
            p = ende + 1;
        } else if (c == '-' || istZiffer(c)) {
            // Also a member nobody reads must hold a number (this throws).
            p = zahlLesen<false>(p, m_end, wert.wert);
            wert.zahl = true;
        } else {
            p = wort(p, "true");
            if (!p)
                p = wort(start, "false");
            if (!p)
                p = wort(start, "null");
            if (!p)
                return nullptr;
        }
        wert.text = std::string_view(start, static_cast<size_t>(p - start));
        return p;
    }

    template <std::size_t N> const char* wort(const char* p, const char (&w)[N]) const
    {
        if (static_cast<size_t>(m_end - p) < N - 1 || std::memcmp(p, w, N - 1) != 0)
            return nullptr;
        return p + N - 1;
    }

    const char* leerraum(const char* p) const
    {
        while (p < m_end && istLeerraum(*p))
            ++p;
        return p;
    }

    // Asked before the texts are decoded, which is most of what an entry costs.
    bool ausgewaehlt(const Members& m) const
    {
        if (!m_auswahl)
            return true;
        // One probe for all: its texts stay empty, and what only some kinds set is
        // cleared for each entry.
        m_probe.DatumZeitEnde = 0;
        m_probe.TFcolor = 0;
        m_probe.STconfi = 0;
        m_probe.STconfiNumber = 0;
        applyZahlen(m, m_probe);
        return m_auswahl(m_probe);
    }

    const char* m_begin;
    const char* m_end;
    const TerminParser::Auswahl& m_auswahl;
    mutable TTermin m_probe{TTermin::Blank{}};
};

} // namespace

struct TerminParser::Impl
{
    simdjson::dom::parser parser;
    simdjson::ondemand::parser single;
    // While a masked copy is read: the text as it came, where damage is reported.
    QByteArrayView original;
    Auswahl auswahl;
    bool schonAusgewaehlt = false;

    // One pass without building a document tree, which for a large store would take
    // more memory than the entries themselves: the common case of a clean store.
    // Anything unexpected (bad syntax, bad bytes, non-object elements, trailing text)
    // gives up and leaves the text to the careful path below.
    bool parseClean(const simdjson::padded_string_view& text, ParseResult& result)
    {
        try {
            simdjson::ondemand::document doc = single.iterate(text);
            simdjson::ondemand::array array = doc.get_array();
            TerminListe termine;
            FreshEntries fresh;
            TextBlocks texte;
            for (simdjson::ondemand::value value : array) {
                simdjson::ondemand::object object;
                if (value.get_object().get(object))
                    return false;
                Members m;
                for (simdjson::ondemand::field field : object)
                    m.take(readKey(field), field.value());
                TerminPtr termin = fresh.next();
                apply(m, *termin, texte);
                termine.append(std::move(termin));
            }
            // Only the end of the text may follow the array.
            if (doc.current_location().error() != simdjson::OUT_OF_BOUNDS)
                return false;
            result.termine = std::move(termine);
            return true;
        } catch (const simdjson::simdjson_error&) {
            return false;
        }
    }

    static void takeElement(const element& value, FreshEntries& fresh, ParseResult& result)
    {
        simdjson::dom::object object;
        if (value.get_object().get(object)) {
            ++result.skippedElements;
            return;
        }
        TerminPtr termin = fresh.next();
        FillTermin(object, *termin);
        result.termine.append(std::move(termin));
    }

    // Walks the top-level array of a broken document element by element, so that
    // everything before the damage (a cut-off file, a stray byte) is still taken.
    // Returns the offset of the damage: the start of the first element that could not
    // be taken, or where the array should have begun or ended.
    size_t salvage(const char* data, size_t size, ParseResult& result)
    {
        FreshEntries fresh;
        size_t i = 0;
        size_t schaden = size;
        auto skipSpace = [&] {
            while (i < size && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
                ++i;
        };
        skipSpace();
        if (i >= size || data[i] != '[')
            return i;
        ++i;
        for (;;) {
            skipSpace();
            if (i >= size)
                return std::min(schaden, i);
            if (data[i] == ']') {
                ++i;
                skipSpace();
                return std::min(schaden, i);
            }
            const size_t start = i;
            int depth = 0;
            bool inString = false;
            bool complete = false;
            for (; i < size; ++i) {
                const char c = data[i];
                if (inString) {
                    if (c == '\\')
                        ++i;
                    else if (c == '"')
                        inString = false;
                } else if (c == '"') {
                    inString = true;
                } else if (c == '{' || c == '[') {
                    ++depth;
                } else if ((c == '}' || c == ']') && depth > 0) {
                    --depth;
                } else if ((c == ',' || c == ']') && depth == 0) {
                    complete = true;
                    break;
                }
            }
            const size_t end = std::min(i, size);
            element value;
            if (!complete || parser.parse(data + start, end - start).get(value)) {
                ++result.skippedElements;
                schaden = std::min(schaden, start);
                if (!complete)
                    return schaden;
                if (data[i] == ',')
                    ++i;
                continue;
            }
            takeElement(value, fresh, result);
            if (data[i] == ',')
                ++i;
        }
    }

    // The position of a damage in the words of the user, in the text as it came.
    QString stelleImOriginal(const simdjson::padded_string_view& text, size_t offset) const
    {
        if (original.isEmpty())
            return stelle(text.data(), text.size(), offset);
        const qsizetype vorher = offsetBeforeMasking(original, static_cast<qsizetype>(offset));
        return stelle(original.data(), static_cast<size_t>(original.size()), static_cast<size_t>(vorher));
    }

    // Texts written by writers that copy control characters unchanged into strings are
    // read from a copy with those characters escaped; only such texts pay for it.
    bool parseMasked(const simdjson::padded_string_view& text, ParseResult& result)
    {
        if (!original.isEmpty())
            return false;
        const QByteArrayView view(text.data(), static_cast<qsizetype>(text.size()));
        QByteArray masked;
        if (!maskRawControlCharacters(view, masked))
            return false;
        const simdjson::padded_string copy(masked.constData(), static_cast<size_t>(masked.size()));
        original = view;
        parseInto(copy, result);
        original = {};
        return true;
    }

    bool parseSchreiberForm(const simdjson::padded_string_view& text, ParseResult& result)
    {
        TerminListe termine;
        if (!SchreiberFormLeser(text.data(), text.data() + text.size(), auswahl).lesen(termine))
            return false;
        schonAusgewaehlt = true;
        result.termine = std::move(termine);
        return true;
    }

    void parseInto(const simdjson::padded_string_view& text, ParseResult& result)
    {
        if (parseSchreiberForm(text, result) || parseClean(text, result))
            return;
        element root;
        const simdjson::error_code error = parser.parse(text).get(root);
        if (error && parseMasked(text, result))
            return;
        // Any error may hide bad bytes (a cut-off file is reported first): repair
        // them so that the rest can still be read.
        if (error && !simdjson::validate_utf8(text.data(), text.size())) {
            // Replace the bad bytes and read on; the caller learns it was not clean.
            const QByteArray repaired =
                QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUtf8();
            const simdjson::padded_string copy(repaired.constData(), static_cast<size_t>(repaired.size()));
            parseInto(copy, result);
            result.readable = false;
            result.problem = QStringLiteral("Der Text enthält ungültige Zeichen (kein UTF-8); sie wurden "
                                            "ersetzt. ") +
                             result.problem;
            return;
        }
        if (error) {
            result.readable = false;
            const size_t schaden = salvage(text.data(), text.size(), result);
            const QString wo = stelleImOriginal(text, schaden);
            if (result.termine.isEmpty() && result.skippedElements == 0)
                result.problem = QStringLiteral("Der Text ist keine lesbare Termindatei: %1 %2.")
                                     .arg(fehlerText(error), wo);
            else
                result.problem = QStringLiteral("Der Text ist beschädigt: %1 %2. Nur die lesbaren Einträge "
                                                "davor wurden übernommen.")
                                     .arg(fehlerText(error), wo);
            return;
        }
        simdjson::dom::array array;
        if (root.get_array().get(array)) {
            result.readable = false;
            result.problem = QStringLiteral("Der Text ist keine Liste (JSON-Array) von Einträgen.");
            return;
        }
        result.termine.reserve(static_cast<qsizetype>(array.size()));
        FreshEntries fresh;
        for (const element value : array)
            takeElement(value, fresh, result);
        if (result.skippedElements > 0)
            result.problem = QStringLiteral("%1 Element(e) der Liste waren keine Einträge und wurden "
                                            "übergangen.")
                                 .arg(result.skippedElements);
    }
};

TerminParser::TerminParser() : m_impl(std::make_unique<Impl>()) {}

TerminParser::~TerminParser() = default;

namespace {

QByteArrayView withoutBom(QByteArrayView utf8)
{
    if (utf8.startsWith("\xEF\xBB\xBF"))
        return utf8.sliced(3);
    return utf8;
}

} // namespace

TerminParser::ParseResult TerminParser::parsePadded(QByteArrayView utf8)
{
    ParseResult result;
    const QByteArrayView text = withoutBom(utf8);
    const simdjson::padded_string_view view(text.data(), static_cast<size_t>(text.size()),
                                            static_cast<size_t>(text.size() + kPadding));
    m_impl->schonAusgewaehlt = false;
    m_impl->parseInto(view, result);
    if (m_impl->auswahl && !m_impl->schonAusgewaehlt)
        result.termine.removeIf([this](const TerminPtr& t) { return !m_impl->auswahl(*t); });
    return result;
}

void TerminParser::setAuswahl(Auswahl auswahl)
{
    m_impl->auswahl = std::move(auswahl);
}

TerminParser::ParseResult TerminParser::parse(QByteArrayView utf8)
{
    const QByteArrayView text = withoutBom(utf8);
    QByteArray padded(text.size() + kPadding, '\0');
    if (!text.isEmpty()) // an empty view may have no data at all, which memcpy must not get
        std::memcpy(padded.data(), text.data(), static_cast<size_t>(text.size()));
    return parsePadded(QByteArrayView(padded.constData(), text.size()));
}

TerminParser::ParseResult TerminParser::parseArray(const QByteArray& utf8)
{
    TerminParser parser;
    return parser.parse(utf8);
}

} // namespace tirsanel
