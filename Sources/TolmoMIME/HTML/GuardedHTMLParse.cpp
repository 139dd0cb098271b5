#include "TolmoMIME/HTML/GuardedHTMLParse.h"

#include <csetjmp>
#include <cstdlib>

namespace tolmo {

// Every block the parser asks for, in a list so the whole tree can go at once; the parser is a C library,
// so leaving it by longjmp skips no destructor.
struct GuardedHTMLParse::Arena {
    struct alignas(std::max_align_t) Block {
        Block* previous;
        Block* next;
        std::size_t size;
    };

    Block head{&head, &head, 0};
    std::size_t live = 0;
    std::size_t budget;
    std::jmp_buf overrun;

    explicit Arena(std::size_t budget) : budget(budget) {}

    ~Arena() {
        for (Block* block = head.next; block != &head;) {
            Block* next = block->next;
            std::free(block);
            block = next;
        }
    }

    static void* allocate(void* userdata, std::size_t size) {
        auto* arena = static_cast<Arena*>(userdata);
        if (size > arena->budget - arena->live)
            std::longjmp(arena->overrun, 1);
        auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
        if (block == nullptr)
            std::longjmp(arena->overrun, 1);
        block->size = size;
        block->previous = &arena->head;
        block->next = arena->head.next;
        arena->head.next->previous = block;
        arena->head.next = block;
        arena->live += size;
        return block + 1;
    }

    static void deallocate(void* userdata, void* pointer) {
        if (pointer == nullptr)
            return;
        auto* arena = static_cast<Arena*>(userdata);
        Block* block = static_cast<Block*>(pointer) - 1;
        block->previous->next = block->next;
        block->next->previous = block->previous;
        arena->live -= block->size;
        std::free(block);
    }
};

namespace {

// Kept apart so that nothing with a destructor lives in the frame that setjmp returns to twice.
[[gnu::noinline]] GumboOutput* parseWithin(std::jmp_buf& overrun, const GumboOptions* options,
                                           std::string_view html) {
    if (setjmp(overrun) != 0)
        return nullptr;
    return gumbo_parse_with_options(options, html.data(), html.size());
}

} // namespace

std::unique_ptr<GuardedHTMLParse> GuardedHTMLParse::parse(std::string_view html, std::size_t budget) {
    auto arena = std::make_unique<Arena>(budget);
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &Arena::allocate;
    options.deallocator = &Arena::deallocate;
    options.userdata = arena.get();
    options.max_errors = 0; // parse errors are of no use here, and hostile input makes many
    GumboOutput* result = parseWithin(arena->overrun, &options, html);
    if (result == nullptr)
        return nullptr;
    return std::unique_ptr<GuardedHTMLParse>(new GuardedHTMLParse(std::move(arena), result));
}

GuardedHTMLParse::GuardedHTMLParse(std::unique_ptr<Arena> arena, GumboOutput* result)
    : arena(std::move(arena)), result(result) {}

GuardedHTMLParse::~GuardedHTMLParse() = default;

} // namespace tolmo
