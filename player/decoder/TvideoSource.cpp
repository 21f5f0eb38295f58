/*
 * Picks the source class by codec id and opens it, so a caller of create() gets an opened source
 * or null. A source that fails to open is destroyed on return.
 */
#include "TvideoSource.h"

#include "TffDecoderBase.h"
#include "TvideoSourceLibavcodec.h"
#include "TvideoSourceUncompressed.h"

TvideoSource::TvideoSource(TffDecoderBase* owner) : m_owner(owner) {
  // Without an owner the settings and path pointers stay null.
  if (!owner) return;
  owner->getSettings(&m_globalSettings);
  owner->getInstallPaths(&m_installPaths);
}

std::unique_ptr<TvideoSource> TvideoSource::create(TffDecoderBase* owner, const AM_MEDIA_TYPE* mt, int codecId,
                                                   DWORD fourcc, int width, int height) {
  std::unique_ptr<TvideoSource> source;
  if (codecId >= 1 && codecId <= 99)
    source = std::make_unique<TvideoSourceLibavcodec>(owner);
  else if (codecId >= 100 && codecId <= 199)
    source = std::make_unique<TvideoSourceUncompressed>(owner);
  if (!source || !source->open(mt, codecId, fourcc, width, height)) return nullptr;
  source->m_codecId = codecId;
  source->m_visible = Trect{0, 0, width, height, 1, 1};
  return source;
}
