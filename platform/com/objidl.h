// Persistence, stream, moniker, property-bag and dispatch interfaces, as far
// as filters and the player use them.
#pragma once

#include "com/unknwn.h"
#include "com/oleauto.h"

struct IStream;
struct IBindCtx;
struct IMoniker;
struct IErrorLog;
struct ITypeInfo;

typedef struct tagSTATSTG STATSTG;
typedef LONG DISPID;
typedef struct tagDISPPARAMS DISPPARAMS;
typedef struct tagEXCEPINFO EXCEPINFO;

// Methods take vtable slots in declaration order, after those of the base, so inserting, removing
// or reordering one breaks callers built against the old order. GetClassID is slot 3, after the
// three of IUnknown.
struct IPersist : public IUnknown {
  STDMETHOD(GetClassID)(CLSID* clsid) PURE;
};
DEFINE_GUID(IID_IPersist, 0x0000010C, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

struct ISequentialStream : public IUnknown {
  // A short read is possible: the count stored in read, not cb, tells how much of pv was filled.
  STDMETHOD(Read)(void* pv, ULONG cb, ULONG* read) PURE;
  STDMETHOD(Write)(const void* pv, ULONG cb, ULONG* written) PURE;
};
DEFINE_GUID(IID_ISequentialStream, 0x0C733A30, 0x2A1C, 0x11CE, 0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D);

#define STREAM_SEEK_SET 0
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2

struct IStream : public ISequentialStream {
  // The move is signed so that a seek relative to the current position or the end can go
  // backwards; the resulting position is unsigned.
  STDMETHOD(Seek)(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) PURE;
  STDMETHOD(SetSize)(ULARGE_INTEGER newSize) PURE;
  STDMETHOD(CopyTo)(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* read, ULARGE_INTEGER* written) PURE;
  STDMETHOD(Commit)(DWORD flags) PURE;
  STDMETHOD(Revert)() PURE;
  STDMETHOD(LockRegion)(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD lockType) PURE;
  STDMETHOD(UnlockRegion)(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD lockType) PURE;
  STDMETHOD(Stat)(STATSTG* stat, DWORD flags) PURE;
  STDMETHOD(Clone)(IStream** clone) PURE;
};
typedef IStream* LPSTREAM;
DEFINE_GUID(IID_IStream, 0x0000000C, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

// An owner can store the id from GetClassID beside the data, so that a loader creates the right
// object before it calls Load.
struct IPersistStream : public IPersist {
  // The answer is in the success code: S_OK means changed, S_FALSE unchanged. SUCCEEDED is true
  // for both, so compare with S_OK.
  STDMETHOD(IsDirty)() PURE;
  STDMETHOD(Load)(IStream* stream) PURE;
  STDMETHOD(Save)(IStream* stream, BOOL clearDirty) PURE;
  STDMETHOD(GetSizeMax)(ULARGE_INTEGER* size) PURE;
};
DEFINE_GUID(IID_IPersistStream, 0x00000109, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

struct IEnumMoniker : public IUnknown {
  // S_FALSE means fewer than count were delivered; each delivered moniker carries a reference that
  // the caller must release.
  STDMETHOD(Next)(ULONG count, IMoniker** monikers, ULONG* fetched) PURE;
  STDMETHOD(Skip)(ULONG count) PURE;
  STDMETHOD(Reset)() PURE;
  STDMETHOD(Clone)(IEnumMoniker** clone) PURE;
};
DEFINE_GUID(IID_IEnumMoniker, 0x00000102, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

// Slots 0 to 7 come from IUnknown, IPersist and IPersistStream, which makes BindToObject slot 8.
struct IMoniker : public IPersistStream {
  STDMETHOD(BindToObject)(IBindCtx* ctx, IMoniker* left, REFIID riid, void** ppv) PURE;
  STDMETHOD(BindToStorage)(IBindCtx* ctx, IMoniker* left, REFIID riid, void** ppv) PURE;
  STDMETHOD(Reduce)(IBindCtx* ctx, DWORD howFar, IMoniker** left, IMoniker** reduced) PURE;
  STDMETHOD(ComposeWith)(IMoniker* right, BOOL onlyIfNotGeneric, IMoniker** composite) PURE;
  STDMETHOD(Enum)(BOOL forward, IEnumMoniker** enumerator) PURE;
  STDMETHOD(IsEqual)(IMoniker* other) PURE;
  STDMETHOD(Hash)(DWORD* hash) PURE;
  STDMETHOD(IsRunning)(IBindCtx* ctx, IMoniker* left, IMoniker* newlyRunning) PURE;
  STDMETHOD(GetTimeOfLastChange)(IBindCtx* ctx, IMoniker* left, FILETIME* time) PURE;
  STDMETHOD(Inverse)(IMoniker** inverse) PURE;
  STDMETHOD(CommonPrefixWith)(IMoniker* other, IMoniker** prefix) PURE;
  STDMETHOD(RelativePathTo)(IMoniker* other, IMoniker** relative) PURE;
  // The name is task memory, which the caller frees with CoTaskMemFree.
  STDMETHOD(GetDisplayName)(IBindCtx* ctx, IMoniker* left, LPOLESTR* name) PURE;
  STDMETHOD(ParseDisplayName)(IBindCtx* ctx, IMoniker* left, LPOLESTR name, ULONG* eaten, IMoniker** out) PURE;
  STDMETHOD(IsSystemMoniker)(DWORD* kind) PURE;
};
DEFINE_GUID(IID_IMoniker, 0x0000000F, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

struct IPropertyBag : public IUnknown {
  // The caller sets value->vt to the type it wants, or VT_EMPTY to take the stored one, so the
  // VARIANT must be initialised before the call.
  STDMETHOD(Read)(LPCOLESTR name, VARIANT* value, IErrorLog* log) PURE;
  STDMETHOD(Write)(LPCOLESTR name, VARIANT* value) PURE;
};
DEFINE_GUID(IID_IPropertyBag, 0x55272A00, 0x42CB, 0x11CE, 0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51);

struct IDispatch : public IUnknown {
  STDMETHOD(GetTypeInfoCount)(UINT* count) PURE;
  STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo** info) PURE;
  // The first name is the member and the rest are its argument names; ids needs room for count
  // entries.
  STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) PURE;
  // Arguments sit in params in reverse order, the last one first.
  STDMETHOD(Invoke)(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                    EXCEPINFO* exception, UINT* argError) PURE;
};
DEFINE_GUID(IID_IDispatch, 0x00020400, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

// GetPages allocates the array as task memory, and the caller frees pElems with CoTaskMemFree.
typedef struct tagCAUUID {
  ULONG cElems;
  GUID* pElems;
} CAUUID;

struct ISpecifyPropertyPages : public IUnknown {
  STDMETHOD(GetPages)(CAUUID* pages) PURE;
};
DEFINE_GUID(IID_ISpecifyPropertyPages, 0xB196B28B, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07);
