#include "runtime/graph/graph_render.h"

#include <graphviz/gvc.h>

#include <memory>
#include <mutex>

namespace zeb {
namespace {

// Graphviz reports through a callback; the messages of one layout are gathered here instead
// of going to standard error, so that they reach the user as the command's own failure.
std::string g_graphvizMessages;

int gatherMessage(char* message) {
    if (g_graphvizMessages.size() < 4096) g_graphvizMessages += message;
    return 0;
}

// Graphviz carries on after some errors (a label it cannot read becomes the node's name), so an
// error among its messages fails the drawing even where the call itself succeeded.
bool errorReported() { return g_graphvizMessages.find("Error") != std::string::npos; }

std::string lastMessages() {
    std::string text = std::move(g_graphvizMessages);
    g_graphvizMessages.clear();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text.empty() ? "Graphviz gave no reason" : text;
}

struct ContextDeleter {
    void operator()(GVC_t* context) const { gvFreeContext(context); }
};
struct GraphDeleter {
    void operator()(Agraph_t* graph) const { agclose(graph); }
};

GVC_t* context() {
    static const std::unique_ptr<GVC_t, ContextDeleter> kContext = [] {
        agseterr(AGWARN);
        agseterrf(gatherMessage);
        return std::unique_ptr<GVC_t, ContextDeleter>(gvContext());
    }();
    return kContext.get();
}

// Frees a layout when the drawing is done, whatever way it ends.
class Layout {
public:
    Layout(GVC_t* gvc, Agraph_t* graph) : gvc_(gvc), graph_(graph), laidOut_(gvLayout(gvc, graph, "dot") == 0) {}
    ~Layout() {
        if (laidOut_) gvFreeLayout(gvc_, graph_);
    }
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;
    explicit operator bool() const { return laidOut_; }

private:
    GVC_t* gvc_;
    Agraph_t* graph_;
    bool laidOut_;
};

}  // namespace

bool renderGraph(std::string_view dot, GraphFormat format, std::string& out, std::string& error) {
    static std::mutex oneAtATime;
    const std::lock_guard<std::mutex> lock(oneAtATime);
    GVC_t* gvc = context();
    if (gvc == nullptr) {
        error = "Graphviz could not be started";
        return false;
    }
    g_graphvizMessages.clear();
    // agmemread wants a terminated text.
    const std::string text(dot);
    const std::unique_ptr<Agraph_t, GraphDeleter> graph(agmemread(text.c_str()));
    if (!graph) {
        error = "the graph could not be read: " + lastMessages();
        return false;
    }
    if (errorReported()) {
        error = "the graph could not be read: " + lastMessages();
        return false;
    }
    const Layout layout(gvc, graph.get());
    if (!layout || errorReported()) {
        error = "the graph could not be laid out: " + lastMessages();
        return false;
    }
    char* bytes = nullptr;
    unsigned int length = 0;
    const char* renderer = format == GraphFormat::Svg ? "svg" : "png";
    if (gvRenderData(gvc, graph.get(), renderer, &bytes, &length) != 0 || bytes == nullptr || errorReported()) {
        if (bytes != nullptr) gvFreeRenderData(bytes);
        error = std::string("the graph could not be drawn as ") + renderer + ": " + lastMessages();
        return false;
    }
    out.assign(bytes, length);
    gvFreeRenderData(bytes);
    g_graphvizMessages.clear();
    return true;
}

}  // namespace zeb
