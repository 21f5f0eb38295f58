/*
 * Checks the strings, variants and GUID texts behind objbase.h, above all their memory layout and
 * who owns what. A BSTR carries its byte count in front of the characters, which is what lets
 * embedded NULs survive. Copying a VARIANT must give the target its own string or one more
 * reference, and clearing it gives that back. A GUID is parsed from text and formatted again, and
 * has to come out the same.
 */
#include <gtest/gtest.h>

#include "objbase.h"

TEST(Bstr, HasTheLengthPrefixAndTerminator) {
  BSTR text = SysAllocString(u"Pelko");
  ASSERT_NE(text, nullptr);
  DWORD prefix;
  // A BSTR points at its first character, and the count sits in the four bytes before it.
  std::memcpy(&prefix, reinterpret_cast<BYTE*>(text) - 4, 4);
  EXPECT_EQ(prefix, 10u);  // bytes, without the terminator
  EXPECT_EQ(SysStringLen(text), 5u);
  EXPECT_EQ(SysStringByteLen(text), 10u);
  EXPECT_EQ(text[5], 0);
  SysFreeString(text);

  // Embedded NULs and odd byte counts survive; the string still ends in a NUL character.
  BSTR bytes = SysAllocStringByteLen("a\0b", 3);
  EXPECT_EQ(SysStringByteLen(bytes), 3u);
  // Three bytes hold one whole 16-bit character; the odd byte is left out of the character count.
  EXPECT_EQ(SysStringLen(bytes), 1u);
  EXPECT_EQ(reinterpret_cast<const char*>(bytes)[2], 'b');
  EXPECT_EQ(reinterpret_cast<const char*>(bytes)[3], 0);
  EXPECT_EQ(reinterpret_cast<const char*>(bytes)[4], 0);
  SysFreeString(bytes);

  BSTR blank = SysAllocStringLen(nullptr, 4);
  EXPECT_EQ(SysStringLen(blank), 4u);
  SysFreeString(blank);

  // A null BSTR stands for an empty string: it has length 0 and may be freed.
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
}

// Release only counts and never deletes, so the object can live on the stack and its count can be
// read afterwards.
class CountedUnknown : public IUnknown {
 public:
  STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  ULONG refs = 1;
};

TEST(Variant, CopiesAndClearsWhatItOwns) {
  VARIANT a, b;
  VariantInit(&a);
  VariantInit(&b);
  EXPECT_EQ(a.vt, VT_EMPTY);
  a.vt = VT_BSTR;
  a.bstrVal = SysAllocString(u"{E0F158E1-CB04-11D0-BD4E-00A0C911CE86}");
  ASSERT_EQ(VariantCopy(&b, &a), S_OK);
  // A different pointer with equal text proves a real copy, so clearing a next cannot take b's
  // string away.
  EXPECT_NE(b.bstrVal, a.bstrVal);
  EXPECT_EQ(std::u16string(b.bstrVal), std::u16string(a.bstrVal));
  EXPECT_EQ(VariantClear(&a), S_OK);
  EXPECT_EQ(a.vt, VT_EMPTY);

  CountedUnknown unknown;
  VARIANT c;
  VariantInit(&c);
  c.vt = VT_UNKNOWN;
  // Plain assignment adds no reference, so the count is still 1 before the copy.
  c.punkVal = &unknown;
  ASSERT_EQ(VariantCopy(&b, &c), S_OK);  // clears the BSTR b held
  EXPECT_EQ(unknown.refs, 2u);
  VariantClear(&b);
  EXPECT_EQ(unknown.refs, 1u);
}

TEST(GuidText, ConvertsBothWays) {
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromString(u"{E846201A-5A69-4622-8F49-C6582B89C744}", &clsid), S_OK);
  EXPECT_EQ(clsid.Data1, 0xE846201Au);
  // Missing braces, a cut-off GUID and a plain name are all refused. The formatting below still
  // expects the first GUID, so a refused text must leave clsid unchanged.
  for (const char16_t* bad : {u"E846201A-5A69-4622-8F49-C6582B89C744", u"{E846201A}", u"Darv1SegSF"}) {
    EXPECT_EQ(CLSIDFromString(bad, &clsid), CO_E_CLASSSTRING) << PelkoUtf16ToUtf8(bad);
  }
  // 32 digits, 4 hyphens and 2 braces make 38 characters, and the terminator makes 39. The
  // returned count includes it.
  WCHAR text[39];
  EXPECT_EQ(StringFromGUID2(clsid, text, 38), 0);  // no room for the terminator
  ASSERT_EQ(StringFromGUID2(clsid, text, 39), 39);
  EXPECT_EQ(std::u16string(text), u"{E846201A-5A69-4622-8F49-C6582B89C744}");
  LPOLESTR allocated = nullptr;
  ASSERT_EQ(StringFromCLSID(clsid, &allocated), S_OK);
  EXPECT_EQ(std::u16string(allocated), std::u16string(text));
  // StringFromCLSID allocates the text itself and leaves the caller to free it with this function.
  CoTaskMemFree(allocated);
}
