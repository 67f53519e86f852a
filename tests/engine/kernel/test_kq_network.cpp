/*
 * Drives the engine's network calls against a connection held in memory, mostly through one-line
 * scripts. Hooks take the place of the driver's connect, status, read and write callbacks and
 * share the global loop: writes append to sent, reads consume incoming, and up decides the status.
 * A test prepares loop, runs a line through call(), and compares the result, the script's
 * variables and the bytes. The flags in loop let a hook change the connection between two tries of
 * one transfer. Without useloopback() the same calls run with no connection at all.
 */
#include "engine/kernel/kq_network.h"

#include <cstring>
#include <string>

#include "engine/core/kq_mem.h"
#include "engine/kernel/kq_driver.h"
#include "platform/os.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_zad_test.h"

namespace {

// A connection looped back to the test: what the engine sends, and what it is given to read.
struct tloopback {
    // Grows with every write, so a test that sends several times clears it in between.
    std::string sent;
    std::string incoming;
    // Once a hook sets this to false it stays so until loop is reset, and a new connect does not
    // raise it.
    bool up = true;
    bool dropwhenempty = false; // a read that finds too few bytes drops the connection
    std::string arriving;       // bytes that come in once a read has found too few
    // Lets one write through and then reports the connection as down, which splits a transfer made
    // of two writes.
    bool dropafterwrite = false;
};

tloopback loop;

// The address of loop serves as a non-null handle; the hooks ignore it and use the global
// directly.
void* loop_connect(kq_tgelcontainer*, kq_tplugin*) { return &loop; }
int loop_status(kq_tgelcontainer*, kq_tplugin*) { return loop.up ? 1 : 0; }

int loop_read(kq_tgelcontainer*, kq_tplugin*)
{
    auto* buffer = static_cast<char*>(kq_plugin_callbackgetvoidparameter(1));
    auto count = static_cast<size_t>(kq_plugin_callbackgetintparameter(2));
    // A read gives all the bytes asked for or none: with 2 waiting and 4 wanted it answers 0 and
    // keeps the 2.
    if (loop.incoming.size() < count) {
        // These bytes join after the size check, so the current try still fails and the next one
        // finds them.
        loop.incoming += loop.arriving;
        loop.arriving.clear();
        if (loop.dropwhenempty) loop.up = false;
        return 0;
    }
    std::memcpy(buffer, loop.incoming.data(), count);
    loop.incoming.erase(0, count);
    return static_cast<int>(count);
}

int loop_write(kq_tgelcontainer*, kq_tplugin*)
{
    loop.sent.append(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(1)),
                     static_cast<size_t>(kq_plugin_callbackgetintparameter(2)));
    // The bytes still count as written; the drop shows only at the next status.
    if (loop.dropafterwrite) loop.up = false;
    return kq_plugin_callbackgetintparameter(2);
}

class NetworkTest : public KqZadTest {
protected:
    // usedriver() brings the engine heap along with the driver, so it replaces the base's own
    // start of the heap.
    void startheap() override { usedriver(); }

    void SetUp() override
    {
        KqZadTest::SetUp();
        // The global outlives each test, so leftover bytes or a dropped connection would reach the
        // next one.
        loop = tloopback{};
    }

    // Called by each test that wants a connection and not by SetUp(), so that the first test can
    // run without one.
    static void useloopback()
    {
        kq_plugin_callbackinsert("kq_driver_networkclientconnectcb", loop_connect);
        kq_plugin_callbackinsert("kq_driver_networkgetstatuscb", loop_status);
        kq_plugin_callbackinsert("kq_driver_networkreadcb", loop_read);
        kq_plugin_callbackinsert("kq_driver_networkwritecb", loop_write);
    }

    // A program that connects to "loopback" and runs one line; the value variables start at 99.
    kq_tgel* program(const std::string& line)
    {
        // The connect call leaves its handle in $a0, and the script saves it before the tested
        // line makes another call.
        std::string listing = "class main\ndim connection,void\ndim value,int\ndim real,float\ndim long,void\n"
                              "dim text,void\nlabel start\n"
                              "  callcfunction kq_network_clientconnect,string::\"loopback\"\n"
                              "  mov connection,$a0\n  " +
                              line + "\n  ret\n";
        kq_tgel* gel = kq_zadasm_load(listing.c_str());
        kq_network_ginstall(gel);
        // 99 and "stale" are there to be overwritten: a failed read must store 0 or an empty text,
        // which a variable that started at zero could not show.
        kq_zadasm_variable("main::value")->value.i = 99;
        kq_zadasm_variable("main::real")->value.f = 99.0f;
        kq_zadasm_variable("main::long")->value.p = 99;
        // The script's variable holds the address of the fixture's buffer, so a text read by the
        // script arrives in text.
        kq_zadasm_variable("main::text")->value.p = reinterpret_cast<kq_ptrint>(text);
        std::strcpy(text, "stale");
        return gel;
    }

    // Runs one line against the loopback and answers its result.
    int call(const std::string& line)
    {
        // Each call loads a fresh program, so it connects again and refills the variables, while
        // loop keeps its state from one call to the next.
        kq_tgel* gel = program(line);
        run(gel);
        return intof("$d0");
    }

    // Room for 511 characters and the closing zero, the most that kq_network_readstring stores.
    char text[512] = {};
};

TEST_F(NetworkTest, WithoutANetworkEveryTransferIsZero)
{
    EXPECT_EQ(call("callcfunction kq_network_getstatus,connection"), 0);
    EXPECT_EQ(voidof("main::connection"), 0);
    // The last argument asks the read to wait, yet it returns 0 with no connection instead of
    // waiting for bytes, and still clears the variable.
    EXPECT_EQ(call("callcfunction kq_network_readint,connection,value,1"), 0);
    EXPECT_EQ(intof("main::value"), 0);
    EXPECT_EQ(call("callcfunction kq_network_readfloat,connection,real,1"), 0);
    EXPECT_EQ(floatof("main::real"), 0.0f);
    EXPECT_EQ(call("callcfunction kq_network_readstring,connection,text,1"), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(call("callcfunction kq_network_writestring,connection,string::\"abc\",1"), 0);
    EXPECT_EQ(call("callcfunction kq_network_write,connection,text,4,1"), 0);
    EXPECT_EQ(call("callcfunction kq_network_isenabled"), 0);
    EXPECT_EQ(call("callcfunction kq_network_serverconnect,string::\"any\""), 0);
}

TEST_F(NetworkTest, TypedValuesTravelLittleEndian)
{
    useloopback();
    // The lengths are given because several values contain zero bytes, at which a plain literal
    // would end. An 8-bit write keeps the low byte, so 0x1FF goes out as FF, and long and void
    // values travel as four bytes.
    const struct {
        const char* line;
        std::string bytes;
    } writes[] = {
        {"callcfunction kq_network_writeint16,connection,0x1234,1", std::string("\x34\x12", 2)},
        {"callcfunction kq_network_writeint8,connection,0x1FF,1", std::string("\xFF", 1)},
        {"callcfunction kq_network_writeint,connection,-2,1", std::string("\xFE\xFF\xFF\xFF", 4)},
        {"callcfunction kq_network_writefloat,connection,1.0,1", std::string("\x00\x00\x80\x3F", 4)},
        {"callcfunction kq_network_writelong,connection,0x01020304,1", std::string("\x04\x03\x02\x01", 4)},
        {"callcfunction kq_network_writevoid,connection,0x01020304,1", std::string("\x04\x03\x02\x01", 4)},
    };
    for (const auto& w : writes) {
        loop.sent.clear();
        EXPECT_EQ(call(w.line), static_cast<int>(w.bytes.size())) << w.line;
        EXPECT_EQ(loop.sent, w.bytes) << w.line;
    }
}

TEST_F(NetworkTest, TypedReadsWidenByTheirSign)
{
    useloopback();
    // The same bytes read differently by type: FF FF is -1 as int16 and 65535 as uint16, and 80 is
    // -128 or 128. A long is four bytes on the wire and keeps its sign when widened, so FE FF FF
    // FF gives -2.
    const struct {
        const char* line;
        std::string bytes;
        const char* variable;
        kq_ptrint value;
    } reads[] = {
        {"callcfunction kq_network_readint16,connection,value,1", std::string("\xFF\xFF", 2), "main::value", -1},
        {"callcfunction kq_network_readuint16,connection,value,1", std::string("\xFF\xFF", 2), "main::value", 65535},
        {"callcfunction kq_network_readint8,connection,value,1", std::string("\x80", 1), "main::value", -128},
        {"callcfunction kq_network_readuint8,connection,value,1", std::string("\x80", 1), "main::value", 128},
        {"callcfunction kq_network_readint,connection,value,1", std::string("\x78\x56\x34\x12", 4), "main::value",
         0x12345678},
        {"callcfunction kq_network_readlong,connection,long,1", std::string("\xFE\xFF\xFF\xFF", 4), "main::long", -2},
        {"callcfunction kq_network_readvoid,connection,long,1", std::string("\x10\x00\x00\x00", 4), "main::long", 16},
    };
    for (const auto& r : reads) {
        loop.incoming = r.bytes;
        EXPECT_EQ(call(r.line), static_cast<int>(r.bytes.size())) << r.line;
        kq_tgelcell* cell = kq_zadasm_variable(r.variable);
        // An int variable is read through i and a void one through p, the member that matches its
        // declared type.
        EXPECT_EQ(std::string(r.variable) == "main::value" ? cell->value.i : cell->value.p, r.value) << r.line;
    }
    // Read from the last byte to the first this is 0xC0200000, the float -2.5.
    loop.incoming = std::string("\x00\x00\x20\xC0", 4);
    EXPECT_EQ(call("callcfunction kq_network_readfloat,connection,real,1"), 4);
    EXPECT_EQ(floatof("main::real"), -2.5f);
}

TEST_F(NetworkTest, TextsCarryTheirLengthAndZero)
{
    useloopback();
    EXPECT_EQ(call("callcfunction kq_network_writestring,connection,string::\"abc\",1"), 8);
    // The length 4 counts the closing zero, so "abc" takes 4 + 4 = 8 bytes. The literal is split
    // because the letters a, b and c are hex digits and would be taken into the escape before
    // them.
    EXPECT_EQ(loop.sent, std::string("\x04\x00\x00\x00" "abc\x00", 8));
    loop.incoming = loop.sent;
    EXPECT_EQ(call("callcfunction kq_network_readstring,connection,text,1"), 8);
    EXPECT_STREQ(text, "abc");
    // A length that went out alone is no text.
    loop.dropafterwrite = true;
    // The length goes out before the connection drops, and the answer is 0, not the 4 bytes
    // already sent.
    EXPECT_EQ(call("callcfunction kq_network_writestring,connection,string::\"abc\",1"), 0);
}

TEST_F(NetworkTest, ALongTextKeepsItsFirst511CharactersAndTheStreamInStep)
{
    useloopback();
    std::string longtext(700, 'x');
    // BD 02 is 0x2BD, or 701: the 700 characters and their zero. The integer 7 follows directly
    // behind the text.
    loop.incoming = std::string("\xBD\x02\x00\x00", 4) + longtext + '\0' + std::string("\x07\x00\x00\x00", 4);
    // All 705 bytes are consumed although only 511 characters are kept. If the rest stayed in the
    // stream, the next integer would be read from the middle of the text.
    EXPECT_EQ(call("callcfunction kq_network_readstring,connection,text,1"), 4 + 701);
    EXPECT_EQ(std::string(text), longtext.substr(0, 511));
    EXPECT_EQ(call("callcfunction kq_network_readint,connection,value,1"), 4);
    EXPECT_EQ(intof("main::value"), 7);
}

TEST_F(NetworkTest, AWaitingReadRetriesEveryHundredMillisecondsUntilTheBytesCome)
{
    useloopback();
    // Nothing is waiting at first, so the first try fails and brings in the 5, which the second
    // try reads.
    loop.arriving = std::string("\x05\x00\x00\x00", 4);
    OSTime before = OSGetTime();
    EXPECT_EQ(call("callcfunction kq_network_readint,connection,value,1"), 4);
    EXPECT_EQ(intof("main::value"), 5);
    // The check is exact: one pause of 100 ms lies between the two tries, and nothing else may
    // move the clock.
    EXPECT_EQ(OSGetTime() - before, OSMillisecondsToTicks(100));
    // Without the wait flag one try is all.
    loop.arriving = std::string("\x06\x00\x00\x00", 4);
    EXPECT_EQ(call("callcfunction kq_network_readint,connection,value,0"), 0);
    // The 6 has reached incoming by now, but no second try fetches it, so the variable is set to
    // 0.
    EXPECT_EQ(intof("main::value"), 0);
}

TEST_F(NetworkTest, ADroppedConnectionEndsAWaitingTransfer)
{
    useloopback();
    loop.dropwhenempty = true;
    // Two of the four bytes wanted: the read fails and drops the connection. A waiting read has to
    // look at the status again, or it would retry for ever.
    loop.incoming = "ab";
    EXPECT_EQ(call("callcfunction kq_network_readdata,connection,4,4,text,0,1"), 0);
    EXPECT_FALSE(loop.up);
    // The script connects again, but loop is still down, so this waiting read ends as well.
    EXPECT_EQ(call("callcfunction kq_network_readint,connection,value,1"), 0);
}

TEST_F(NetworkTest, PackedBlocksTravelPackedAndComeBackWhole)
{
    useloopback();
    std::string block;
    // Seven letters repeating over 4000 bytes leave plenty to pack, so the packed size must come
    // out smaller.
    for (int i = 0; i < 4000; ++i) block += static_cast<char>('a' + i % 7);
    kq_tgel* gel = program("callcfunction kq_network_writedata,connection,4000,text,3,1");
    // Must follow program(), which points the variable at the 512-byte text; writing 4000 bytes
    // from there would read past its end.
    kq_zadasm_variable("main::text")->value.p = reinterpret_cast<kq_ptrint>(block.data());
    run(gel);
    int packed = intof("$d0");
    EXPECT_GT(packed, 0);
    EXPECT_LT(packed, 4000);
    // Only the packed bytes are sent, with no size in front, so the reader has to be given both
    // sizes.
    EXPECT_EQ(loop.sent.size(), static_cast<size_t>(packed));

    loop.incoming = loop.sent;
    std::string received(4000, '\0');
    void* connection = kq_driver_networkclientconnect("loopback");
    // The answer is the number of bytes taken from the connection and not the 4000 unpacked ones.
    EXPECT_EQ(kq_network_readdata(connection, packed, 4000, received.data(), 3, 1), packed);
    EXPECT_EQ(received, block);

    // Damaged packed bytes are no block.
    loop.incoming = std::string(static_cast<size_t>(packed), '\xFF');
    // As many bytes arrive as were asked for, so the 0 comes from the unpacking and not from a
    // short read.
    EXPECT_EQ(kq_network_readdata(connection, packed, 4000, received.data(), 3, 1), 0);
    // Nor is a method the pack module does not have.
    loop.incoming = loop.sent;
    // The bytes are the good ones again, which leaves method 9 as the only reason for the 0.
    EXPECT_EQ(kq_network_readdata(connection, packed, 4000, received.data(), 9, 1), 0);
}

TEST_F(NetworkTest, ScriptNames)
{
    const std::vector<KqScriptName> names = {
        {"kq_network_ginstall", KQ_GEL_INT},      {"kq_network_install", KQ_GEL_INT},
        {"kq_network_uninstall", KQ_GEL_INT},     {"kq_network_isenabled", KQ_GEL_INT},
        {"kq_network_serverconnect", KQ_GEL_VOID}, {"kq_network_clientconnect", KQ_GEL_VOID},
        {"kq_network_disconnect", KQ_GEL_INT},    {"kq_network_getstatus", KQ_GEL_INT},
        {"kq_network_read", KQ_GEL_INT},          {"kq_network_write", KQ_GEL_INT},
        {"kq_network_readdata", KQ_GEL_INT},      {"kq_network_writedata", KQ_GEL_INT},
        {"kq_network_readint8", KQ_GEL_INT},      {"kq_network_readuint8", KQ_GEL_INT},
        {"kq_network_readint16", KQ_GEL_INT},     {"kq_network_readuint16", KQ_GEL_INT},
        {"kq_network_readint", KQ_GEL_INT},       {"kq_network_readfloat", KQ_GEL_INT},
        {"kq_network_readlong", KQ_GEL_INT},      {"kq_network_readvoid", KQ_GEL_INT},
        {"kq_network_writeint8", KQ_GEL_INT},     {"kq_network_writeint16", KQ_GEL_INT},
        {"kq_network_writeint", KQ_GEL_INT},      {"kq_network_writefloat", KQ_GEL_INT},
        {"kq_network_writelong", KQ_GEL_INT},     {"kq_network_writevoid", KQ_GEL_INT},
        {"kq_network_readstring", KQ_GEL_INT},    {"kq_network_writestring", KQ_GEL_INT},
    };
    // The count and the order are both checked, so a new binding needs its entry at the place
    // where it is registered.
    ASSERT_EQ(names.size(), 28u);
    EXPECT_EQ(kq_unboundnames(kq_network_ginstall, names), std::vector<std::string>{});
    EXPECT_EQ(kq_registeredorder(kq_network_ginstall), kq_namesof(names));
}

} // namespace
