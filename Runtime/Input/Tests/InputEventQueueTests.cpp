// The event record's owned text and the queue's order, refusals and removal.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Input/InputEvent.h"

namespace
{
// The key code serves as a label by which the tests recognise each event after queueing.
InputEvent Typed(uint32_t type, int16_t key)
{
    InputEvent event;
    event.m_Type = type;
    event.m_KeyCode = key;
    return event;
}

TEST(InputEvent, CopiesOwnTheirCommandText)
{
    // Allocated on the heap so that it can be destroyed before the copies are read; a shared text
    // pointer would then dangle.
    auto* source = new InputEvent();
    source->SetCommandName("Copy");
    InputEvent copy(*source);
    InputEvent assigned;
    // Gives the target a text of its own first, so the assignment has to replace one rather than
    // fill an empty field.
    assigned.SetCommandName("Paste");
    assigned = *source;
    EXPECT_NE(source->m_CommandName, copy.m_CommandName);
    delete source;
    EXPECT_STREQ("Copy", copy.m_CommandName);
    EXPECT_STREQ("Copy", assigned.m_CommandName);
    EXPECT_EQ(kIgnore, InputEvent().m_Type);
}

TEST(InputEventQueue, KeepsOrderRefusesIgnoredAndRemovesByPosition)
{
    InputEventQueue queue;
    queue.Push(Typed(kKeyDown, 1));
    queue.Push(Typed(kIgnore, 2));
    queue.Push(Typed(kInputEventTypeRefused, 3));
    queue.Push(Typed(kMouseDown, 4));
    queue.Push(Typed(kKeyUp, 5));
    // Keys 2 and 3 were refused, leaving 1, 4 and 5 in that order.
    ASSERT_EQ(3, queue.GetCount());
    // Points at key 5, which moves from index 2 to index 1 once the front is popped.
    InputEvent* stable = &queue.GetAt(2);
    InputEvent out = Typed(kRepaint, 9);
    ASSERT_TRUE(queue.PopFront(out));
    queue.Push(Typed(kKeyDown, 6));
    EXPECT_EQ(stable, &queue.GetAt(1)) << "an element stays in place while the ends change";
    EXPECT_EQ(1, out.m_KeyCode);
    // Removes key 5 from between 4 and 6; stable must not be used after this.
    queue.EraseAt(1);
    ASSERT_TRUE(queue.PopFront(out));
    EXPECT_EQ(4, out.m_KeyCode);
    ASSERT_TRUE(queue.PopFront(out));
    EXPECT_EQ(6, out.m_KeyCode);
    EXPECT_FALSE(queue.PopFront(out));
    EXPECT_EQ(6, out.m_KeyCode) << "an empty queue leaves out unchanged";
    queue.Push(Typed(kKeyDown, 1));
    queue.Clear();
    EXPECT_EQ(0, queue.GetCount());
}
} // namespace
