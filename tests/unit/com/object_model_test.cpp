// The object model's helpers: BSTR layout, arrays and VARIANTs with exact
// block accounting, class ids in text form, dates.
#include <gtest/gtest.h>

#include "com/com_guid.h"
#include "com/com_interfaces.h"
#include "com/com_ole.h"
#include "com/com_support.h"
#include "com/variant_values.h"

using namespace zal::com;

TEST(ObjectModel, BstrIsLengthPrefixedUtf16WithTerminator) {
    // The block baseline shows that the string and any copies are all freed.
    long before = zalcom_live_blocks();
    BSTR s = bstr_from(u"h\u00e9llo");
    ASSERT_NE(s, nullptr);
    uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<char*>(s) - 4, 4);
    EXPECT_EQ(bytes, 10u);
    EXPECT_EQ(zalcom_bstr_length(s), 5u);
    // A terminator follows the 5 units, and the accented letter is a single unit at index 1.
    EXPECT_EQ(s[5], 0);
    EXPECT_EQ(s[1], u'\u00e9');
    // A null BSTR has length 0, and freeing null is accepted.
    EXPECT_EQ(zalcom_bstr_length(nullptr), 0u);
    zalcom_bstr_free(s);
    zalcom_bstr_free(nullptr);
    EXPECT_EQ(zalcom_live_blocks(), before);
}

TEST(ObjectModel, ArrayOfTextsOwnsCopiesAndFreesEverything) {
    long before = zalcom_live_blocks();
    // The array has lower bound 0 and 3 elements, each the size of a BSTR pointer.
    SAFEARRAY* a = zalcom_safearray_create(VT_BSTR, 0, 3);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(zalcom_safearray_vartype(a), VT_BSTR);
    EXPECT_EQ(a->element_bytes, sizeof(BSTR));
    for (int i = 0; i < 3; ++i) {
        BSTR s = bstr_from(i == 0 ? u"a" : i == 1 ? u"bb" : u"ccc");
        // put stores a copy, so the local string can be freed at once.
        EXPECT_EQ(zalcom_safearray_put(a, i, &s), S_OK);
        zalcom_bstr_free(s);
    }
    BSTR got = nullptr;
    // get hands out a separate copy, which the caller frees.
    EXPECT_EQ(zalcom_safearray_get(a, 2, &got), S_OK);
    EXPECT_EQ(bstr_view(got), u"ccc");
    zalcom_bstr_free(got);
    int dummy = 0;
    // Index 3 is one past the end and -1 is below the bound; both give DISP_E_BADINDEX before the
    // value pointer is used.
    EXPECT_EQ(zalcom_safearray_get(a, 3, &got), DISP_E_BADINDEX);
    EXPECT_EQ(zalcom_safearray_put(a, -1, &dummy), DISP_E_BADINDEX);
    // Destroying the array frees every stored text, which brings the blocks back to the baseline.
    EXPECT_EQ(zalcom_safearray_destroy(a), S_OK);
    EXPECT_EQ(zalcom_live_blocks(), before);
    // VT_USERDEFINED elements are refused with no array made.
    EXPECT_EQ(zalcom_safearray_create(VT_USERDEFINED, 0, 1), nullptr);
}

TEST(ObjectModel, VariantCopyDuplicatesTextAndArrays) {
    long before = zalcom_live_blocks();
    VARIANT a{}, b{};
    a.vt = VT_BSTR;
    a.bstrVal = bstr_from(u"text");
    EXPECT_EQ(zalcom_variant_copy(&b, &a), S_OK);
    // The copy gets its own text, which survives clearing the source.
    EXPECT_NE(a.bstrVal, b.bstrVal);
    zalcom_variant_clear(&a);
    EXPECT_EQ(bstr_view(b.bstrVal), u"text");
    zalcom_variant_clear(&b);
    // Clearing leaves the variant typed VT_EMPTY.
    EXPECT_EQ(b.vt, VT_EMPTY);
    a.vt = VT_ARRAY | VT_I4;
    // With lower bound 1 and 2 elements, the valid indices are 1 and 2, so index 2 is the last.
    a.parray = zalcom_safearray_create(VT_I4, 1, 2);
    int32_t v = 9;
    zalcom_safearray_put(a.parray, 2, &v);
    zalcom_variant_copy(&b, &a);
    int32_t got = 0;
    // The copied array holds the value on its own; both clears together bring blocks back to the
    // baseline.
    zalcom_safearray_get(b.parray, 2, &got);
    EXPECT_EQ(got, 9);
    zalcom_variant_clear(&a);
    zalcom_variant_clear(&b);
    EXPECT_EQ(zalcom_live_blocks(), before);
}

TEST(ObjectModel, GuidText) {
    GUID g = IID_IDispatch;
    // Text is upper-case hex, while parsing also accepts lower case.
    EXPECT_EQ(guid_text(g), "{00020400-0000-0000-C000-000000000046}");
    auto back = parse_guid(std::string_view("{00020400-0000-0000-c000-000000000046}"));
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == g);
    // The rejected forms are: empty, no braces, a non-hex G, '+' for '-', and one digit too many.
    for (const char* bad : {"", "00020400-0000-0000-C000-000000000046", "{00020400-0000-0000-C000-00000000004G}",
                            "{00020400+0000-0000-C000-000000000046}", "{00020400-0000-0000-C000-0000000000460}"})
        EXPECT_FALSE(parse_guid(std::string_view(bad))) << bad;
}

TEST(ObjectModel, StandardIdentifiers) {
    EXPECT_EQ(guid_text(IID_IUnknown), "{00000000-0000-0000-C000-000000000046}");
    EXPECT_EQ(guid_text(IID_IClassFactory), "{00000001-0000-0000-C000-000000000046}");
    EXPECT_EQ(guid_text(IID_IConnectionPointContainer), "{B196B284-BAB4-101A-B69C-00AA00341D07}");
    EXPECT_EQ(guid_text(IID_IOleObject), "{00000112-0000-0000-C000-000000000046}");
    EXPECT_EQ(guid_text(IID_IOleInPlaceSiteEx), "{9C2CAD80-3424-11CF-B670-00AA004CD6D8}");
    EXPECT_EQ(guid_text(IID_IOleCommandTarget), "{B722BCCB-4E68-101B-A2BC-00AA00404770}");
    EXPECT_EQ(sizeof(OLEINPLACEFRAMEINFO) >= 20, true);
    // These size and offset checks pin down the binary layout shared with servers.
    EXPECT_EQ(sizeof(VARIANT), 24u);
    EXPECT_EQ(offsetof(EXCEPINFO, description), 16u);
    EXPECT_EQ(offsetof(DISPPARAMS, arg_count), 16u);
}

TEST(ObjectModel, DatesAndSystemTimes) {
    struct Case {
        // The fields are year, month, an unused slot, day, hour, and then the remaining time
        // fields.
        uint16_t st[8];
        double date;
    } cases[] = {
        {{1899, 12, 0, 30, 0, 0, 0, 0}, 0.0},
        {{1900, 1, 0, 1, 12, 0, 0, 0}, 2.5},
        {{2026, 12, 0, 15, 12, 0, 0, 0}, 46371.5},
        {{1899, 12, 0, 29, 6, 0, 0, 0}, -1.25},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(date_from_systemtime(c.st), c.date);
        uint16_t st[8];
        systemtime_from_date(c.date, st);
        // The round trip compares only year, month, day and hour; index 2 is not checked.
        EXPECT_EQ(st[0], c.st[0]);
        EXPECT_EQ(st[1], c.st[1]);
        EXPECT_EQ(st[3], c.st[3]);
        EXPECT_EQ(st[4], c.st[4]);
    }
}
