// Script functions of the 16-bit pixel buffers. The table converters that only scripts use are
// written here: the binding is their implementation.
#include "engine/core/kq_dsp_pixel16.h"

#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_dsp";

// destination[i] (or destination[2i] and [2i + 1] when doubled) = convert(source[i]).
template <int Repeat, typename Source, typename Destination, typename Convert>
void flushtable(const Source* source, Destination* destination, int pixels, Convert convert)
{
#pragma GCC unroll 8
    for (int i = 0; i < pixels; ++i) {
        const Destination v = convert(source[i]);
        for (int k = 0; k < Repeat; ++k) destination[Repeat * i + k] = v;
    }
}

void kq_gdsp_flush8to16(const uint8_t* source, uint16_t* destination, const uint16_t* table, int pixels)
{
    flushtable<1>(source, destination, pixels, [table](uint8_t v) { return table[v]; });
}

void kq_gdsp_flushdouble16(const uint16_t* source, uint16_t* destination, int pixels)
{
    flushtable<2>(source, destination, pixels, [](uint16_t v) { return v; });
}

template <int Repeat> void flush16to8(const uint16_t* source, uint8_t* destination, const uint8_t* table, int pixels)
{
    flushtable<Repeat>(source, destination, pixels, [table](uint16_t v) { return table[v]; });
}

template <int Repeat>
void flush16to15(const uint16_t* source, uint16_t* destination, const uint32_t* table, int pixels)
{
    flushtable<Repeat>(source, destination, pixels, [table](uint16_t v) { return static_cast<uint16_t>(table[v]); });
}

// The destination is untyped here: the binding helper would take a uint32_t* for an out-parameter.
template <int Repeat> void flush16to32(const uint16_t* source, void* destination, const uint32_t* table, int pixels)
{
    flushtable<Repeat>(source, static_cast<uint32_t*>(destination), pixels, [table](uint16_t v) { return table[v]; });
}

void kq_gdsp_flushblur16(const uint16_t* source, uint16_t* destination, int pixels)
{
#pragma GCC unroll 8
    for (int i = 0; i < pixels; ++i) destination[i] = kq_dsp_average16(source[i], destination[i]);
}

const kq_tzadbinding kq_dsp_pixel16bindings[] = {
    KQ_ZAD_BINDAS("kq_dsp_flush8to16", kq_gdsp_flush8to16),
    KQ_ZAD_BINDAS("kq_dsp_flushdouble16", kq_gdsp_flushdouble16),
    KQ_ZAD_BINDAS("kq_dsp_flush16to8", flush16to8<1>),
    KQ_ZAD_BINDAS("kq_dsp_flushdouble16to8", flush16to8<2>),
    KQ_ZAD_BINDAS("kq_dsp_flush16to15", flush16to15<1>),
    KQ_ZAD_BINDAS("kq_dsp_flushdouble16to15", flush16to15<2>),
    KQ_ZAD_BIND(kq_dsp_flush16to24),
    KQ_ZAD_BIND(kq_dsp_flushdouble16to24),
    KQ_ZAD_BINDAS("kq_dsp_flush16to32", flush16to32<1>),
    KQ_ZAD_BINDAS("kq_dsp_flushdouble16to32", flush16to32<2>),
    KQ_ZAD_BINDAS("kq_dsp_flushblur16", kq_gdsp_flushblur16),
    KQ_ZAD_BIND(kq_dsp_boxdouble16),
    KQ_ZAD_BIND(kq_dsp_boxdoubleinvert16),
    KQ_ZAD_BIND(kq_dsp_boxzoom16),
    KQ_ZAD_BIND(kq_dsp_boxzoominvert16),
    KQ_ZAD_BIND(kq_dsp_invert16),
};

}  // namespace

void kq_dsp_pixel16ginstall(kq_tgel* gel) { kq_zad_registerbindings(gel, kq_dsp_pixel16bindings); }
