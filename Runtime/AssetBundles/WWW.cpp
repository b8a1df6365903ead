// Reference counting of downloads.
#include "Runtime/AssetBundles/WWW.h"

WWW::~WWW() = default;

void WWW::Retain() { m_RefCount.fetch_add(1); }

void WWW::Release()
{
    if (m_RefCount.fetch_sub(1) == 1)
        delete this;
}
