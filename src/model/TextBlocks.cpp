#include "TextBlocks.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tirsanel {

namespace {

using TextBlockData = QTypedArrayData<char16_t>;

// Blocks start small, so that a read of a handful of entries keeps little memory,
// and grow to a size that makes their allocation rare.
constexpr qsizetype kFirstBlockUnits = 128;
constexpr qsizetype kLargestBlockUnits = 2048;

} // namespace

TextBlocks::~TextBlocks()
{
    // The block itself lives on while a text holds it.
    if (m_block && !m_block->deref())
        TextBlockData::deallocate(m_block);
}

char16_t* TextBlocks::room(qsizetype units)
{
    if (units > kLongText)
        return nullptr;
    if (m_end - m_next > units)
        return m_next;
    if (m_block && !m_block->deref())
        TextBlockData::deallocate(m_block);
    m_nextCapacity = std::clamp(m_nextCapacity * 2, kFirstBlockUnits, kLargestBlockUnits);
    auto [header, data] = TextBlockData::allocate(std::max(m_nextCapacity, units + 1));
    Q_CHECK_PTR(data);
    m_block = header;
    m_next = data;
    m_end = data + header->allocatedCapacity();
    return m_next;
}

QString TextBlocks::handOut(char16_t* start, qsizetype units)
{
    if (units == 0)
        return QString(0, Qt::Uninitialized);
    start[units] = u'\0';
    m_next = start + units + 1;
    // Raised atomically although the block is this thread's while it fills: texts
    // handed on early (a first picture's days) may already be released elsewhere.
    m_block->ref();
    return QString(QString::DataPointer(static_cast<TextBlockData*>(m_block), start, units));
}

namespace {

// Widens `size` bytes to code units and tells whether all of them were ASCII.
bool widenAscii(const char* src, qsizetype size, char16_t* dst)
{
    unsigned seen = 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    // Identities and short texts: eight bytes at a time.
    for (; i + 8 <= size; i += 8) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i));
        seen |= static_cast<unsigned>(_mm_movemask_epi8(bytes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
    }
#endif
    for (; i < size; ++i) {
        const auto c = static_cast<unsigned char>(src[i]);
        seen |= c & 0x80;
        dst[i] = c;
    }
    return seen == 0;
}

} // namespace

QString TextBlocks::ascii(std::string_view bytes)
{
    const auto size = static_cast<qsizetype>(bytes.size());
    if (size == 0)
        return {};
    if (char16_t* dst = room(size)) {
        // What was written for refused bytes stays unused: the next text overwrites it.
        return widenAscii(bytes.data(), size, dst) ? handOut(dst, size) : QString();
    }
    QString alone(size, Qt::Uninitialized);
    if (!widenAscii(bytes.data(), size, reinterpret_cast<char16_t*>(alone.data())))
        return {};
    return alone;
}

} // namespace tirsanel
