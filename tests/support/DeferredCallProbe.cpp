/*
 * Keeps a single object in storage that the probe owns. After destroy(), that storage is filled
 * with a fixed pattern and, under AddressSanitizer, poisoned. isLeftAlone() unpoisons the storage
 * and checks the pattern, so the order of calls is create, destroy, run the deferred call, then
 * ask.
 */
#include "DeferredCallProbe.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
    #include <sanitizer/asan_interface.h>
#endif

DeferredCallProbe::~DeferredCallProbe()
{
    if (destroyObject != nullptr)
        destroyObject();

    setPoisoned (false);
}

void DeferredCallProbe::allocate (size_t numBytes)
{
    assert (storage == nullptr);
    storage = std::make_unique<unsigned char[]> (numBytes);
    size = numBytes;
}

void DeferredCallProbe::destroy()
{
    assert (destroyObject != nullptr);
    // exchange clears destroyObject before calling it, so the probe's own destructor never runs
    // the object's destructor a second time.
    std::exchange (destroyObject, nullptr)();

    std::memset (storage.get(), pattern, size);
    setPoisoned (true);
}

bool DeferredCallProbe::isLeftAlone()
{
    assert (storage != nullptr && destroyObject == nullptr);
    // Unpoisoning first lets the check read the bytes without a sanitizer report.
    setPoisoned (false);
    return std::all_of (storage.get(), storage.get() + size, [] (auto b)
                        { return b == pattern; });
}

void DeferredCallProbe::setPoisoned (bool shouldBePoisoned)
{
    if (poisoned == shouldBePoisoned || storage == nullptr)
        return;

#if defined(__SANITIZE_ADDRESS__)
    if (shouldBePoisoned)
        ASAN_POISON_MEMORY_REGION (storage.get(), size);
    else
        ASAN_UNPOISON_MEMORY_REGION (storage.get(), size);
#endif

    poisoned = shouldBePoisoned;
}
