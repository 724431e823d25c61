/*
 * Feeds JSON texts to jsonreader and compares what comes back with the expected formulas, written
 * in prefix form, and with the expected messages and their places. Each row handed to expectreads
 * holds an input, its formulas and, where there are some, its errors. The annotation test calls
 * readall instead, because it also compares the labels, which the rows do not carry.
 */
#include "readers/jsonreader.h"

#include "readertesting.h"

#include <gtest/gtest.h>

using modal::jsonreader;

namespace {

// An agent given as a number is written with a '#', so 3 becomes [ #3 ], while the string "b"
// stays < b >. Without an agent the modality gets #1. Objects may follow each other with nothing
// between them, and a line end inside an object does not end it.
TEST(JsonReader, KeysInAnyOrderBlanksAndEscapes) {
    expectreads<jsonreader>({
        {"{\"op\":\"and\",\"args\":[{\"op\":\"var\",\"name\":\"p\"},{\"op\":\"true\"}]}\n",
         {"&( p, TRUE )"}},
        {"{ \"args\" : [ { \"name\" : \"p\" , \"op\" : \"var\" } ] , \"op\" : \"not\" }\n"
         "{\"op\":\"and\",\"args\":[{\"op\":\"var\",\n\"name\":\"q\"},\n{\"op\":\"false\"}]}\n",
         {"~( p )", "&( q, FALSE )"}},
        {"{\"op\":\"box\",\"agent\":3,\"args\":[{\"op\":\"var\",\"name\":\"p\"}]}"
         "{\"op\":\"dia\",\"agent\":\"b\",\"args\":[{\"op\":\"var\",\"name\":\"q\"}]}"
         "{\"op\":\"box\",\"args\":[{\"op\":\"var\",\"name\":\"r\"}]}",
         {"[ #3 ]( p )", "< b >( q )", "[ #1 ]( r )"}},
        // Escapes in keys, operators and names; operands of two "args" add up.
        {R"({"op":"v\u0061r","n\u0061me":"\u0070\"\\"})", {"p\"\\"}},
        {R"({"op":"and","args":[{"op":"true"}],"args":[{"op":"false"}]})", {"&( TRUE, FALSE )"}},
        {R"({"op":"or","args":[{"op":"true"},{"op":"false"}],"args":[]})", {"|( TRUE, FALSE )"}},
        // Operands that start as modalfmt writes an atom or a constant and go on otherwise.
        {R"({"op":"and","args":[{"op":"var","name":"p q"},{"op":"var","name":"\u0071"}]})",
         {"&( p q, q )"}},
        {R"({"op":"or","args":[{"op":"var","name":"é"},{"op":"true" }]})", {"|( é, TRUE )"}},
        // A role or a logic of an operand says nothing.
        {R"({"op":"not","args":[{"op":"true","role":"r","logic":{"all":"KD"}}]})", {"~( TRUE )"}},
    });
}

// A label is the name, a blank and the role of the annotating object. A part that is not given
// stays empty, but the blank remains.
TEST(JsonReader, AnnotatedFormulas) {
    const readout r = readall<jsonreader>(
        R"({"name":"f1","role":"axiom","formula":{"op":"var","name":"p"}})"
        "\n"
        R"({"formula":{"op":"true"},"name":"f2","formula":{"op":"false"},"args":[]})"
        "\n"
        R"({"op":"true","role":"ignored"})");
    // The second object has two "formula" keys, and the later one counts: TRUE is dropped for
    // FALSE. This differs from a repeated "args", whose operands are joined.
    EXPECT_EQ(r.formulas, (std::vector<std::string>{"p", "FALSE", "TRUE"}));
    // "f2 " ends in the blank before its empty role. The third object is a bare operator, so its
    // role does not reach the label, which is the blank alone.
    EXPECT_EQ(r.labels, (std::vector<std::string>{"f1 axiom", "f2 ", " "}));
    EXPECT_TRUE(r.errors.empty());
}

TEST(JsonReader, ErrorsWithTheirPlaces) {
    // A whole formula to put on the line after a broken one. TRUE in the result shows that reading
    // starts again on the next line, even after a string that was never closed.
    const std::string good = R"({"op":"true"})";
    // What is wrong with a top-level object as a whole, such as its number of operands, is placed
    // at its '{', hence the many 1:1. A fault in the text itself is placed at the byte where it
    // shows, and one message is expected for each broken object.
    expectreads<jsonreader>({
        {"{\"op\":\"var\"}\n" + good, {"TRUE"}, {"1:1: a variable has a name and no operands"}},
        {R"({"op":"var","name":"p","args":[{"op":"true"}]})",
         {},
         {"1:1: a variable has a name and no operands"}},
        {R"({"op":"and","args":[{"op":"true"}]})", {}, {"1:1: 'and' takes 2 operands"}},
        {R"({"op":"not","agent":2,"args":[{"op":"true"}]})",
         {},
         {"1:1: only a modality has an agent"}},
        {R"({"op":"nand","args":[]})", {}, {"1:1: unknown operator 'nand'"}},
        {R"({"op":"n\u0061nd"})", {}, {"1:1: unknown operator 'nand'"}},
        {"{\"name\":\"p\"}\n{}\n{\"op\":\"\"}",
         {},
         {"1:1: an object without \"op\"", "2:1: an object without \"op\"",
          "3:1: an object without \"op\""}},
        // An operand's place is the one after its '{'.
        {R"({"op":"not","args":[{"op":"or"}]})", {}, {"1:22: 'or' takes 2 operands"}},
        {R"({"op":"true","colour":"red"})", {}, {"1:23: unknown key 'colour'"}},
        // Operands that start as modalfmt writes an atom or a constant and go on otherwise.
        {R"({"op":"not","args":[{"op":"var","name":"p","args":[{"op":"true"}]}]})",
         {},
         {"1:22: a variable has a name and no operands"}},
        {R"({"op":"not","args":[{"op":"true","colour":"red"}]})",
         {},
         {"1:43: unknown key 'colour'"}},
        {R"({"op":"not","args":[{"op":"falsehood"}]})", {}, {"1:22: unknown operator 'falsehood'"}},
        {R"({"op":"imply","args":[]})", {}, {"1:1: unknown operator 'imply'"}},
        {"{\"op\":\"not\",\"args\":[{\"op\":\"var\",\"name\":\"x\ty\"}]}",
         {},
         {"1:42: control byte 0x09 in a string"}},
        {R"({"op":"and","args":[{"op":"true"},{"op":"var","name":"q")",
         {},
         {"1:57: expected ',' or '}' after a value"}},
        {R"({"op":"true","c\u006flour":"red"})", {}, {"1:28: unknown key 'colour'"}},
        {R"({"formula":{"op":"true"},"op":"true"})",
         {},
         {"1:1: an annotated formula has no operator of its own"}},
        {R"({"formula":{"op":"true"},"agent":"a"})",
         {},
         {"1:1: an annotated formula has no operator of its own"}},
        {R"({"formula":{"formula":{"op":"true"}}})", {}, {"1:23: a formula inside a formula"}},
        {R"({"op":"not","args":[{"op":"true"} {"op":"true"}]})",
         {},
         {"1:35: expected ',' or ']' after an operand"}},
        {R"({"op":"true" "x":1})", {}, {"1:14: expected ',' or '}' after a value"}},
        {R"({"op":"true",})", {}, {"1:14: expected a string"}},
        {R"({"op":tru})", {}, {"1:7: expected a string"}},
        {R"({"op":"true\q"})", {}, {"1:12: unknown escape in a string"}},
        {"{\"op\":\"tr\n" + good, {"TRUE"}, {"1:7: string without its closing '\"'"}},
        {R"({"name":"a\u00"})", {}, {R"(1:11: expected four hex digits after '\u')"}},
        {R"({"name":"\ud800x"})", {}, {"1:10: a high surrogate without its low one"}},
        {R"({"name":"\udc10"})", {}, {"1:10: a low surrogate alone"}},
        {"{\"name\":\"x\ty\"}", {}, {"1:11: control byte 0x09 in a string"}},
        {"{\"op\":\"var\",\"name\":\"\xff\"}", {}, {"1:21: byte 0xFF in a string is not UTF-8"}},
        {"[1]\n" + good, {"TRUE"}, {"1:1: expected '{' at the start of a formula"}},
        {R"({"logic":{"all":"S9"},"formula":{"op":"true"}})",
         {},
         {"1:17: unknown modal system 'S9'"}},
        {R"({"logic":{"none":"S5"},"formula":{"op":"true"}})",
         {},
         {"1:18: unknown key 'none' in the logic"}},
    });
}

} // namespace
