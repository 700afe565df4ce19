#include "vok/net/messagePage.h"

#include <memory>

#include "vok/html/document.h"
#include "vok/html/text.h"

namespace vok::net {

namespace {

constexpr int htmlPage = 3;  // output mode of the element model
constexpr int largestFont = 7;

}  // namespace

STRING messagePage(const STRING& message) {
    html::HTML page(message);
    auto text = std::make_unique<html::HTML_TEXT>(message);
    text->size = largestFont;
    if (page.getBody()->addObject(text.get()) == text.get()) (void)text.release();  // the body owns it now
    return page.generate(htmlPage);
}

}  // namespace vok::net
