/*
 * Gives scripts raw, typed, text and packed transfers over connections that the driver opens and
 * closes. A script handler fetches its arguments by index, hands them to a transfer and returns
 * the result as the script's int. All bytes in both directions go through network_transfer, which
 * checks the connection and does the waiting. Typed values pass through a small little-endian
 * buffer, texts are sent after their length, and packed blocks use a temporary heap block. No
 * state is kept here between calls: the connection comes in with each one.
 */
#include "engine/kernel/kq_network.h"

#include <cstring>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_types.h"
#include "engine/files/kq_crunch.h"
#include "engine/kernel/kq_driver.h"
#include "engine/script/kq_zad_bind.h"

namespace {

constexpr int NETWORK_RETRYDELAY = 100; // milliseconds between tries of a waiting transfer
constexpr int NETWORK_LASTMETHOD = 5;
constexpr int NETWORK_TEXTSIZE = KQ_GEL_TEXTSIZE;
constexpr int NETWORK_LENGTHSIZE = 4;

using tnetworkdriver = int (*)(void* connection, void* buffer, int count);

// These two wrappers give reading and writing one common function type, so that network_transfer
// can take either as an argument and network_graw as a template parameter.
int network_read(void* connection, void* buffer, int count) { return kq_driver_networkread(connection, buffer, count); }
int network_write(void* connection, void* buffer, int count) { return kq_driver_networkwrite(connection, buffer, count); }

// One transfer of count bytes: a single call of the driver, or with the wait flag as many as it
// takes while the connection stays up (count once done).
int network_transfer(tnetworkdriver driver, void* connection, void* buffer, int count, int wait)
{
    // A null buffer, a count of zero or less and a dropped connection all answer 0 before the
    // driver is asked to move anything.
    if (!buffer || count <= 0 || !kq_driver_networkgetstatus(connection)) return 0;
    // Without the wait flag the driver's own answer goes back unchanged, so 0 here can also mean
    // that the connection is up but the driver moved nothing.
    if (!wait) return driver(connection, buffer, count);
    while (!driver(connection, buffer, count)) {
        // The status is asked after every try that moved nothing, so a dropped connection ends the
        // wait. There is no time limit: while the connection stays up and the driver answers 0,
        // the caller is blocked.
        if (!kq_driver_networkgetstatus(connection)) return 0;
        kq_driver_sleep(NETWORK_RETRYDELAY);
    }
    return count;
}

// Method 0 means plain bytes, and both data functions handle it before they reach any packing
// code; 1 to 5 are passed on to the crunch functions.
bool network_ismethod(int method) { return method >= 0 && method <= NETWORK_LASTMETHOD; }

// Sends a text's length with its zero, then the text and the zero; a length alone is no text.
int network_writestring(void* connection, const char* text, int wait)
{
    uint8_t length[NETWORK_LENGTHSIZE];
    // The zero is counted: "abc" announces 4 and puts 8 bytes on the wire, and an empty text still
    // sends 5. The reader relies on this, as it takes the last announced byte as the terminator's
    // place.
    int size = static_cast<int>(std::strlen(text)) + 1;
    kq_le_set32(length, static_cast<uint32_t>(size));
    int result = network_transfer(network_write, connection, length, NETWORK_LENGTHSIZE, wait);
    if (!result) return 0;
    if (kq_driver_networkgetstatus(connection))
        result += network_transfer(network_write, connection, const_cast<char*>(text), size, wait);
    // A text that went out adds at least its zero to the four length bytes, so a total of exactly
    // 4 means that the text itself did not go.
    return result == NETWORK_LENGTHSIZE ? 0 : result;
}

// Reads an announced text into a 512-byte buffer. A longer text keeps its first 511 characters;
// the rest is read and dropped so that the next value starts where the peer sent it.
int network_readstring(void* connection, char* text, int wait)
{
    uint8_t length[NETWORK_LENGTHSIZE];
    // Cleared before the first read, so a failure to get the length leaves the caller with an
    // empty text.
    text[0] = 0;
    int result = network_transfer(network_read, connection, length, NETWORK_LENGTHSIZE, wait);
    if (!result) return 0;
    auto size = static_cast<int32_t>(kq_le_get32(length));
    // An announced 600 keeps 512 bytes and leaves 88 to drop. A negative size stays negative in
    // kept, so nothing is read, nothing is left over, and the result is an empty text and 0.
    int kept = size < NETWORK_TEXTSIZE ? size : NETWORK_TEXTSIZE;
    if (kept > 0) result += network_transfer(network_read, connection, text, kept, wait);
    char dropped[NETWORK_TEXTSIZE];
    // The rest is drained in pieces of at most 512 bytes: an announced 1500 leaves 988 after the
    // kept part, read as 512 and then 476.
    for (int left = size - kept; left > 0; left -= NETWORK_TEXTSIZE) {
        int got = network_transfer(network_read, connection, dropped, left < NETWORK_TEXTSIZE ? left : NETWORK_TEXTSIZE, wait);
        if (!got) break;
        result += got;
    }
    // The last kept byte is overwritten with zero whatever the peer sent, so the text is
    // terminated even when it was cut or came without its own zero.
    text[kept > 0 ? kept - 1 : 0] = 0;
    if (result == NETWORK_LENGTHSIZE) text[0] = 0;
    return result == NETWORK_LENGTHSIZE ? 0 : result;
}

// Packs the buffer with the method and sends the packed bytes alone.
int network_writedata(void* connection, int size, const void* buffer, int method, int wait)
{
    // The upper limit keeps twice the size plus 65536 within an int; 1073709055 is the largest
    // size let through. It has to be tested before kq_crunch_getsize works out the block to
    // allocate.
    if (!network_ismethod(method) || !buffer || size <= 0 || size > (INT32_MAX - 65536) / 2) return 0;
    if (method == 0) return network_transfer(network_write, connection, const_cast<void*>(buffer), size, wait);
    void* packed = kq_mem_allocdebug(static_cast<uint32_t>(kq_crunch_getsize(size)), "kq_network", __LINE__);
    // Passed by address to the packer and used afterwards as the count to send. That count is not
    // transmitted, so the reading side must know it by other means to pass it as its size.
    int packedsize = size;
    kq_crunch_pack(buffer, nullptr, packed, 0, &packedsize, method);
    // The answer counts packed bytes, not the caller's size.
    int result = network_transfer(network_write, connection, packed, packedsize, wait);
    kq_mem_deallocdebug(packed, "kq_network", __LINE__);
    return result;
}

} // namespace

int kq_network_readdata(void* connection, int size, int unpackedsize, void* buffer, int method, int wait)
{
    if (!network_ismethod(method) || size <= 0 || !buffer) return 0;
    if (method == 0) {
        network_transfer(network_read, connection, buffer, size, wait);
        return kq_driver_networkgetstatus(connection) ? size : 0;
    }
    // Here size is the packed length, the number of bytes on the wire; the unpacked length only
    // matters to the unpacker.
    void* packed = kq_mem_allocdebug(static_cast<uint32_t>(size), "kq_network", __LINE__);
    network_transfer(network_read, connection, packed, size, wait);
    int result = 0;
    if (kq_driver_networkgetstatus(connection)) {
        // The unpacker takes the addresses of both pointers, so it is given copies; packed itself
        // keeps the address that must be freed below.
        void* source = packed;
        void* destination = buffer;
        // The unpacker answers 0 for success. The result is then the packed size that was read,
        // not the number of bytes unpacked into the buffer.
        result = kq_crunch_unpack(&source, size, &destination, unpackedsize, method) == 0 ? size : 0;
    }
    kq_mem_deallocdebug(packed, "kq_network", __LINE__);
    return result;
}

namespace {

constexpr char kq_bindingsource[] = "kq_network";

void* network_connection()
{
    void* connection = nullptr;
    kq_zad_getargumentvoid(0, &connection);
    return connection;
}

// The value starts at 0, which stands if the accessor stores nothing.
int network_intargument(int index)
{
    int value = 0;
    kq_zad_getargumentint(index, &value);
    return value;
}

// How a script argument is read and written: its value kind. Floats travel as their bits, and a
// pointer as its low 32 bits, the script's long form of it.
enum tnetworkkind { NETWORK_INT, NETWORK_FLOAT, NETWORK_LONG, NETWORK_POINTER };

// The kind is chosen at compile time, so each instantiation contains a single accessor call, the
// one fitting the script type named in the binding table.
template <int Kind>
void network_store(int index, int32_t bits)
{
    if constexpr (Kind == NETWORK_INT) {
        kq_zad_setargumentint(index, bits);
    } else if constexpr (Kind == NETWORK_FLOAT) {
        float value;
        // Copying the bytes keeps the pattern where a cast would convert the number: the bits
        // 0x3F800000 become 1.0, not 1065353216.
        std::memcpy(&value, &bits, sizeof value);
        kq_zad_setargumentfloat(index, value);
    } else if constexpr (Kind == NETWORK_LONG) {
        kq_zad_setargumentlong(index, bits);
    } else {
        kq_zad_setargumentvoid(index, reinterpret_cast<void*>(static_cast<kq_ptrint>(bits)));
    }
}

template <int Kind>
uint32_t network_load(int index)
{
    if constexpr (Kind == NETWORK_INT) {
        return static_cast<uint32_t>(network_intargument(index));
    } else if constexpr (Kind == NETWORK_FLOAT) {
        float value = 0.0f;
        kq_zad_getargumentfloat(index, &value);
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    } else if constexpr (Kind == NETWORK_LONG) {
        kq_long value = 0;
        kq_zad_getargumentlong(index, &value);
        return static_cast<uint32_t>(value);
    } else {
        void* value = nullptr;
        kq_zad_getargumentvoid(index, &value);
        return static_cast<uint32_t>(reinterpret_cast<kq_ptrint>(value));
    }
}

// Bytes of the wire in little-endian order, sign- or zero-extended from their width.
template <int Width, bool Signed>
int32_t network_widen(const uint8_t* bytes)
{
    // The wire bytes FE FF read at width 2 give -2 when signed and 65534 when unsigned. At width 4
    // the Signed flag makes no difference, as the result has 32 bits anyway.
    if constexpr (Width == 1) return Signed ? static_cast<int8_t>(bytes[0]) : bytes[0];
    else if constexpr (Width == 2) return Signed ? static_cast<int16_t>(kq_le_get16(bytes)) : kq_le_get16(bytes);
    else return static_cast<int32_t>(kq_le_get32(bytes));
}

// (connection, variable, wait): the variable gets the value read, 0 when nothing came.
template <int Width, bool Signed, int Kind>
int network_gread(kq_tgelcontainer*, kq_tplugin*)
{
    uint8_t bytes[4] = {};
    int result = network_transfer(network_read, network_connection(), bytes, Width, network_intargument(2));
    // A 0 in the variable may be a value that was sent or the mark of nothing read; only the
    // returned result tells the two apart.
    network_store<Kind>(1, result ? network_widen<Width, Signed>(bytes) : 0);
    return result;
}

// (connection, value, wait): the value cut to the wire width.
template <int Width, int Kind>
int network_gwrite(kq_tgelcontainer*, kq_tplugin*)
{
    uint8_t bytes[4];
    // All four bytes are laid out lowest first, so sending only the first Width of them keeps the
    // low part: 300 written as one byte goes out as 44.
    kq_le_set32(bytes, network_load<Kind>(1));
    return network_transfer(network_write, network_connection(), bytes, Width, network_intargument(2));
}

// (connection, buffer, size, wait).
template <tnetworkdriver Driver>
int network_graw(kq_tgelcontainer*, kq_tplugin*)
{
    void* buffer = nullptr;
    kq_zad_getargumentvoid(1, &buffer);
    return network_transfer(Driver, network_connection(), buffer, network_intargument(2), network_intargument(3));
}

int network_greadstring(kq_tgelcontainer*, kq_tplugin*)
{
    void* buffer = nullptr;
    kq_zad_getargumentvoid(1, &buffer);
    // The null test is needed here because network_readstring clears the first character before
    // any transfer could refuse the buffer. The script's buffer needs room for 512 bytes, as up to
    // that many are read straight into it.
    if (!buffer) return 0;
    return network_readstring(network_connection(), static_cast<char*>(buffer), network_intargument(2));
}

int network_gwritestring(kq_tgelcontainer*, kq_tplugin*)
{
    char text[NETWORK_TEXTSIZE];
    kq_zad_getargumentstring(1, text);
    return network_writestring(network_connection(), text, network_intargument(2));
}

// This and the next two wrappers drop whatever the driver call answers and always give the script
// 0.
int network_install()
{
    kq_driver_networkinstall();
    return 0;
}

int network_uninstall()
{
    kq_driver_networkuninstall();
    return 0;
}

int network_disconnect(void* connection)
{
    kq_driver_networkdisconnect(connection);
    return 0;
}

// Hand-written handlers carry a type string, the result first and then the arguments:
// "int,void,pint,int" is an int result, the connection, a variable to fill and the wait flag. The
// parentheses around some template names keep their commas from splitting the macro's arguments.
// Only the reads have unsigned forms, since a write sends the same low bytes for either sign.
const kq_tzadbinding network_bindings[] = {
    KQ_ZAD_BIND(kq_network_ginstall),
    KQ_ZAD_BINDAS("kq_network_install", network_install),
    KQ_ZAD_BINDAS("kq_network_uninstall", network_uninstall),
    KQ_ZAD_BINDAS("kq_network_isenabled", kq_driver_networkisenabled),
    KQ_ZAD_BINDAS("kq_network_serverconnect", kq_driver_networkserverconnect),
    KQ_ZAD_BINDAS("kq_network_clientconnect", kq_driver_networkclientconnect),
    KQ_ZAD_BINDAS("kq_network_disconnect", network_disconnect),
    KQ_ZAD_BINDAS("kq_network_getstatus", kq_driver_networkgetstatus),
    KQ_ZAD_HANDINT("kq_network_read", network_graw<network_read>, "int,void,void,int,int"),
    KQ_ZAD_HANDINT("kq_network_write", network_graw<network_write>, "int,void,void,int,int"),
    KQ_ZAD_BIND(kq_network_readdata),
    KQ_ZAD_BINDAS("kq_network_writedata", network_writedata),
    KQ_ZAD_HANDINT("kq_network_readint8", (network_gread<1, true, NETWORK_INT>), "int,void,pint,int"),
    KQ_ZAD_HANDINT("kq_network_readuint8", (network_gread<1, false, NETWORK_INT>), "int,void,pint,int"),
    KQ_ZAD_HANDINT("kq_network_readint16", (network_gread<2, true, NETWORK_INT>), "int,void,pint,int"),
    KQ_ZAD_HANDINT("kq_network_readuint16", (network_gread<2, false, NETWORK_INT>), "int,void,pint,int"),
    KQ_ZAD_HANDINT("kq_network_readint", (network_gread<4, true, NETWORK_INT>), "int,void,pint,int"),
    KQ_ZAD_HANDINT("kq_network_readfloat", (network_gread<4, true, NETWORK_FLOAT>), "int,void,pfloat,int"),
    KQ_ZAD_HANDINT("kq_network_readlong", (network_gread<4, true, NETWORK_LONG>), "int,void,plong,int"),
    KQ_ZAD_HANDINT("kq_network_readvoid", (network_gread<4, true, NETWORK_POINTER>), "int,void,pvoid,int"),
    KQ_ZAD_HANDINT("kq_network_writeint8", (network_gwrite<1, NETWORK_INT>), "int,void,int,int"),
    KQ_ZAD_HANDINT("kq_network_writeint16", (network_gwrite<2, NETWORK_INT>), "int,void,int,int"),
    KQ_ZAD_HANDINT("kq_network_writeint", (network_gwrite<4, NETWORK_INT>), "int,void,int,int"),
    KQ_ZAD_HANDINT("kq_network_writefloat", (network_gwrite<4, NETWORK_FLOAT>), "int,void,float,int"),
    KQ_ZAD_HANDINT("kq_network_writelong", (network_gwrite<4, NETWORK_LONG>), "int,void,long,int"),
    KQ_ZAD_HANDINT("kq_network_writevoid", (network_gwrite<4, NETWORK_POINTER>), "int,void,void,int"),
    KQ_ZAD_HANDINT("kq_network_readstring", network_greadstring, "int,void,void,int"),
    KQ_ZAD_HANDINT("kq_network_writestring", network_gwritestring, "int,void,string,int"),
};

} // namespace

int kq_network_ginstall(kq_tgel* program)
{
    kq_zad_registerbindings(program, network_bindings);
    return 0;
}
