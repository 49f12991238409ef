#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <utility>

/** Shows whether a call the program defers touches its object after the object is gone.

    The object lives in storage of the probe's own. Once it is deleted, its memory is filled with a
    pattern (and poisoned under AddressSanitizer, which then reports a read where it happens) and
    kept, so nothing else can move in. A deferred call that reaches the object writes over the
    pattern or crashes on the pointers made of it; one that leaves it alone changes nothing.
    Destroy the object, run the message loop past the call (pumpPastCallsDueWithin), then ask.
*/
class DeferredCallProbe
{
public:
    DeferredCallProbe() = default;
    ~DeferredCallProbe();

    /** Builds the object in the probe's storage; one object per probe. */
    template <typename ObjectType, typename... Args>
    ObjectType& create (Args&&... args)
    {
        static_assert (alignof (ObjectType) <= alignof (std::max_align_t), "storage is not aligned for this type");

        allocate (sizeof (ObjectType));
        auto* object = new (storage.get()) ObjectType (std::forward<Args> (args)...);
        destroyObject = [object]
        { object->~ObjectType(); };
        return *object;
    }

    /** Deletes the object and marks the memory it leaves behind. */
    void destroy();

    /** Whether the deleted object's memory still holds the pattern. */
    bool isLeftAlone();

private:
    void allocate (size_t numBytes);
    void setPoisoned (bool shouldBePoisoned);

    static constexpr unsigned char pattern = 0xa5;

    std::unique_ptr<unsigned char[]> storage;
    size_t size = 0;
    std::function<void()> destroyObject;
    bool poisoned = false;
};
