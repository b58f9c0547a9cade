#include "TextBlocks.h"

#include <algorithm>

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
    // No other thread can see the block yet, so its count need not be raised
    // atomically; the texts' own releases later are atomic as usual.
    m_block->ref_.storeRelaxed(m_block->ref_.loadRelaxed() + 1);
    return QString(QString::DataPointer(static_cast<TextBlockData*>(m_block), start, units));
}

QString TextBlocks::ascii(std::string_view bytes)
{
    const auto size = static_cast<qsizetype>(bytes.size());
    if (size == 0)
        return {};
    char16_t* dst = room(size);
    unsigned char seen = 0;
    if (!dst) {
        QString alone(size, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(alone.data());
        for (qsizetype i = 0; i < size; ++i) {
            const auto c = static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
            seen |= c;
            out[i] = c;
        }
        return seen < 0x80 ? alone : QString();
    }
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
        seen |= c;
        dst[i] = c;
    }
    // What was written stays unused: the next text overwrites it.
    if (seen >= 0x80)
        return {};
    return handOut(dst, size);
}

} // namespace tirsanel
