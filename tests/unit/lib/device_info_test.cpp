// Device information: processor fields from cpuinfo texts of both kinds of
// machine, the shapes of the answers, serial kinds, and the owner record
// read from the registry store.
#include <cstdlib>

#include "core/list_element.h"
#include "core/list_ops.h"
#include "lib/device_handlers.h"
#include "lib_fixture.h"
#include "platform/device_facts.h"
#include "platform/registry_store.h"
#include "unit/platform/temp_folder.h"

namespace zal::libtest {
namespace {

// The x86 text fills the fields from vendor_id, cpu family, model, model name, stepping and cpu
// MHz; the ARM text fills the same fields from Processor, CPU implementer, CPU architecture, CPU
// part and CPU revision.
TEST(DeviceFacts, CpuinfoOfEitherKindOfMachine) {
    ProcessorFacts x86;
    fill_from_cpuinfo("processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 142\n"
                      "model name\t: Intel(R) Core(TM) i5\nstepping\t: 10\ncpu MHz\t\t: 1799.6\n\n"
                      "processor\t: 1\nvendor_id\t: Other\ncpu MHz\t\t: 400\n",
                      x86);
    EXPECT_EQ(x86.vendor, "GenuineIntel");
    EXPECT_EQ(x86.core_revision, 6u);
    EXPECT_EQ(x86.catalog, "142");
    EXPECT_EQ(x86.name, "Intel(R) Core(TM) i5");
    EXPECT_EQ(x86.revision, 10u);
    // 1799.6 is rounded to 1800, and the second processor's block with 400 MHz is ignored.
    EXPECT_EQ(x86.clock_mhz, 1800u) << "only the first processor counts";

    ProcessorFacts arm;
    // On ARM the capitalised "Processor" line gives the name, while the lowercase "processor" line
    // is only the index.
    fill_from_cpuinfo("Processor\t: ARMv7 Processor rev 4 (v7l)\nprocessor\t: 0\nBogoMIPS\t: 38.40\n"
                      "CPU implementer\t: 0x41\nCPU architecture: 7\nCPU variant\t: 0x0\nCPU part\t: 0xd03\n"
                      "CPU revision\t: 4\n",
                      arm);
    EXPECT_EQ(arm.name, "ARMv7 Processor rev 4 (v7l)");
    EXPECT_EQ(arm.vendor, "0x41");
    EXPECT_EQ(arm.core_revision, 7u);
    EXPECT_EQ(arm.catalog, "0xd03");
    EXPECT_EQ(arm.revision, 4u);
    // The ARM text has no MHz line, so the clock stays 0.
    EXPECT_EQ(arm.clock_mhz, 0u);
}

// ZAL_REGISTRY points the registry store at a fresh folder, so each test starts with no owner
// record and nothing outside the folder is written.
class Device : public LibTest {
protected:
    TempFolder registry;
    void SetUp() override {
        LibTest::SetUp();
        setenv("ZAL_REGISTRY", registry.path().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("ZAL_REGISTRY");
        LibTest::TearDown();
    }
    // The owner routine pushes nothing and fills O$ with a list; each element is read back as an
    // 8-bit C string.
    std::vector<std::string> owner_list() {
        EXPECT_EQ(call(bi_deviceowner, {var("O$")}), Out{});
        Var* list = resolve_alias(find_variable("O$"));
        std::vector<std::string> out;
        for (int i = 0; i < list_count(list); ++i) out.emplace_back(static_cast<const char*>(list_at(list, i)->data));
        return out;
    }
};

TEST_F(Device, ItemsAreNumbersOrTexts) {
    // Items 0 to 10 answer either a number or a text; 9 names the platform, and out-of-range items
    // such as 11 and -1 give the number 0.
    for (int item : {0, 2, 4, 7, 8}) EXPECT_EQ(call(bi_device, {num(item)}).kind, Out::Number) << item;
    for (int item : {1, 3, 5, 6, 9, 10}) EXPECT_EQ(call(bi_device, {num(item)}).kind, Out::Text) << item;
    EXPECT_EQ(call(bi_device, {num(9)}), T("Linux"));
    EXPECT_EQ(call(bi_device, {num(0)}), N(1));
    EXPECT_EQ(call(bi_device, {num(11)}), N(0));
    EXPECT_EQ(call(bi_device, {num(-1)}), N(0));
}

TEST_F(Device, SerialKinds) {
    // Kind 2002 always gives a text, and when a machine id exists it is 17 uppercase hexadecimal
    // characters; kinds 2001 and 0 give the empty text.
    Out serial = call(bi_deviceserial, {num(2002)});
    ASSERT_EQ(serial.kind, Out::Text);
    if (!machine_id().empty()) {
        EXPECT_EQ(serial.text.size(), 17u);
        EXPECT_EQ(serial.text.find_first_not_of("0123456789ABCDEF"), std::string::npos) << serial.text;
    }
    EXPECT_EQ(call(bi_deviceserial, {num(2001)}), T(""));
    EXPECT_EQ(call(bi_deviceserial, {num(0)}), T(""));
}

TEST_F(Device, OwnerTextsComeFromTheOwnerRecord) {
    // With no record, the routine gives six empty texts and creates the Owner key.
    EXPECT_EQ(owner_list(), std::vector<std::string>(6)) << "no record: six empty texts";
    EXPECT_TRUE(registry_key_exists("\\ControlPanel\\Owner")) << "the key is made";

    // The record is 768 bytes of UTF-16 little-endian units, and put stores each unit's low byte
    // and then its high byte from byte offset at; texts at offsets 0, 72, 144, 516 and 566 become
    // the first five entries.
    std::string record(768, '\0');
    auto put = [&](size_t at, std::u16string_view text) {
        for (size_t i = 0; i < text.size(); ++i) {
            record[at + 2 * i] = static_cast<char>(text[i] & 0xFF);
            record[at + 2 * i + 1] = static_cast<char>(text[i] >> 8);
        }
    };
    // U+00C9 comes back as the single byte 0xC9, so units below 0x100 are narrowed to one byte
    // each.
    put(0, u"Ann \u00c9lan");
    put(72, u"ACME");
    put(144, u"1 Road");
    put(516, u"555-0100");
    put(566, u"ann@example.org");
    ASSERT_TRUE(registry_set_bytes("\\ControlPanel\\Owner", "Owner", record));
    std::u16string notes = u"call me";
    // The Notes value is a separate UTF-16 value, and it gives the sixth entry.
    ASSERT_TRUE(registry_set_bytes("\\ControlPanel\\Owner", "Notes",
                                   std::string(reinterpret_cast<const char*>(notes.data()), notes.size() * 2)));
    EXPECT_EQ(owner_list(), (std::vector<std::string>{"Ann \xc9lan", "ACME", "1 Road", "555-0100", "ann@example.org",
                                                     "call me"}));

    // A short record gives what it holds; an oversized one cannot be read.
    ASSERT_TRUE(registry_set_bytes("\\ControlPanel\\Owner", "Owner", record.substr(0, 76)));
    // With only 76 bytes, the first text is whole and the second keeps just bytes 72 to 75, two
    // units "AC"; texts starting past the end are empty, and Notes is unaffected.
    EXPECT_EQ(owner_list(), (std::vector<std::string>{"Ann \xc9lan", "AC", "", "", "", "call me"}));
    // At 769 bytes the record is larger than 768, so none of its five texts is read.
    ASSERT_TRUE(registry_set_bytes("\\ControlPanel\\Owner", "Owner", record + "x"));
    EXPECT_EQ(owner_list(), (std::vector<std::string>{"", "", "", "", "", "call me"}));
    // A text that runs to the end of the buffer ends there.
    ASSERT_TRUE(registry_set_bytes("\\ControlPanel\\Owner", "Notes", std::string(512, 'n')));
    // 512 bytes of 'n' make 256 units of 0x6E6E with no terminator; the text ends at the buffer's
    // end, and each unit, being above 0xFF, comes back as '?'.
    EXPECT_EQ(owner_list().back(), std::string(256, '?'));
}

}  // namespace
}  // namespace zal::libtest
