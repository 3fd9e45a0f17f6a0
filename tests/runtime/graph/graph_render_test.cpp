// Laying out and drawing graphs through Graphviz's library.
#include <gtest/gtest.h>

#include "runtime/graph/graph_render.h"

namespace zeb::test {
namespace {

TEST(GraphRender, DrawsSvgAndPng) {
    const std::string dot = "digraph g { a [label=\"Kunden\"]; b [label=\"Auftr\xC3\xA4ge\"]; b -> a; }";
    std::string svg, png, error;
    ASSERT_TRUE(renderGraph(dot, GraphFormat::Svg, svg, error)) << error;
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("Auftr\xC3\xA4ge"), std::string::npos);
    EXPECT_NE(svg.find("class=\"edge\""), std::string::npos);
    ASSERT_TRUE(renderGraph(dot, GraphFormat::Png, png, error)) << error;
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST(GraphRender, ABrokenGraphIsAFailureWithGraphvizsReason) {
    std::string out, error;
    EXPECT_FALSE(renderGraph("digraph g { a -> ", GraphFormat::Svg, out, error));
    EXPECT_NE(error.find("could not be read"), std::string::npos) << error;
    EXPECT_NE(error.find("syntax error"), std::string::npos) << error;
    // The next graph is drawn as if nothing had happened.
    EXPECT_TRUE(renderGraph("digraph g { a -> b; }", GraphFormat::Svg, out, error)) << error;
}

TEST(GraphRender, ALabelGraphvizCannotReadFailsInsteadOfDrawingTheNodesName) {
    // Graphviz would draw the node as "a" and carry on; the drawing would silently lose its label.
    std::string out, error;
    EXPECT_FALSE(renderGraph("digraph g { a [shape=none label=<<TABLE><TR><TD><FONT></FONT></TD></TR></TABLE>>]; }",
                             GraphFormat::Svg, out, error));
    EXPECT_NE(error.find("syntax error"), std::string::npos) << error;
}

}  // namespace
}  // namespace zeb::test
