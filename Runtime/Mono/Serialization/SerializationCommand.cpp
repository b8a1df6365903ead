/*
 * Runs a list of commands in order against one instance. Commands and loop share the iterator
 * through the context: a command that owns a sub-list takes it out of the running list with
 * TakeSubList, and the loop resumes behind it.
 */
#include "Runtime/Mono/Serialization/SerializationCommand.h"

void ExecuteSerializationCommands(SerializationCommandIterator& iterator, void* transfer,
                                  const SerializationCommandContext& instance)
{
    SerializationCommandContext context{instance.isObject, instance.base, instance.klass, &iterator, transfer, nullptr};
    while (iterator.current != iterator.end)
    {
        const SerializationCommand& command = *iterator.current;
        // Advancing before the call leaves the iterator at the first command of a possible
        // sub-list, where TakeSubList expects it.
        ++iterator.current;
        iterator.left = size_t(iterator.end - iterator.current);
        command.function(command, context);
    }
}

void RunSerializationCommands(const SerializationCommand* commands, size_t count, void* transfer, bool isObject,
                              void* base, MonoClass* klass)
{
    SerializationCommandIterator iterator = SerializationCommandIterator::Over(commands, count);
    const SerializationCommandContext instance{isObject, base, klass, nullptr, nullptr, nullptr};
    ExecuteSerializationCommands(iterator, transfer, instance);
}

// In a list of 6 where command 1 has a sub-list of 3, current is 2: the result covers commands 2
// to 4, and the running list goes on at 5 with 1 left. If the owner did not take its sub-list, the
// loop would run those commands itself with the outer instance. The length must stay within the
// list, because the loop stops only when current equals end.
SerializationCommandIterator TakeSubList(const SerializationCommand& command, SerializationCommandContext& context)
{
    SerializationCommandIterator& running = *context.iterator;
    const SerializationCommand* begin = running.current;
    running.current += command.subListLength;
    running.left = size_t(running.end - running.current);
    return SerializationCommandIterator::Over(begin, command.subListLength);
}

// Fills the place of a command where a transfer kind has nothing to do, so that callers get a
// callable function and not null.
void EmptySerializationCommand(const SerializationCommand&, SerializationCommandContext&) {}
