/*
 * Formats a value in four steps. The value is turned into a Digits (a significant-digit string
 * with a decimal exponent). The pattern, or the pattern a format name stands for, is split into
 * sections. The section that fits the value is parsed into tokens and placeholder counts. Render
 * then rounds the digits and lays them out along the tokens. Each call parses its section afresh,
 * so nothing is shared between calls.
 */
#include "ledger/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "automation/ChangeType.h"
#include "automation/ComError.h"
#include "automation/NoCase.h"

namespace dozud {

using automation::ComError;
using automation::Variant;

namespace {

// The magnitude of a number as its significant digits: 0.<digits> x 10^point. Zero has none.
struct Digits {
    // Significant digits with no leading or trailing zeros once Normalise has run. For 123.45 they
    // are "12345".
    std::string digits;
    // The decimal exponent of the form 0.digits x 10^point. 123.45 has point 3, and 0.05 has
    // digits "5" and point -1.
    int point = 0;
    // The sign is kept apart from the magnitude: only FormatNumber reads it, to choose a section.
    bool negative = false;

    bool IsZero() const { return digits.empty(); }
    // The digit at a 0-based place of the significant digits, '0' outside them.
    char At(int index) const {
        return index >= 0 && index < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(index)]
                                                                     : '0';
    }
    // Leading zeros move the point down; trailing zeros are simply dropped. For example, "0012300"
    // with point 4 becomes "123" with point 2, which is 12.3 either way. All zeros gives the zero
    // form.
    void Normalise() {
        const auto lead = digits.find_first_not_of('0');
        if (lead == std::string::npos) {
            digits.clear();
            point = 0;
            return;
        }
        digits.erase(0, lead);
        point -= static_cast<int>(lead);
        digits.erase(digits.find_last_not_of('0') + 1);
    }
    // Keeps the first `keep` significant digits, a dropped half or more rounding the magnitude up.
    void RoundTo(int keep) {
        // A negative keep rounds everything away, giving zero. Keep 0 still rounds on the first
        // digit: "5" (0.5) becomes "1" with point 1, which is 1.
        if (IsZero() || keep >= static_cast<int>(digits.size())) return;
        if (keep < 0) {
            digits.clear();
            point = 0;
            return;
        }
        const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(keep));
        if (up) {
            // Carries run through trailing nines. "1995" kept to 3 becomes "200" (2000, same
            // point). "999" kept to 2 overflows to "100" with the point raised by one.
            int i = keep - 1;
            while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
                digits[static_cast<std::size_t>(i--)] = '0';
            if (i < 0) {
                digits = "1" + digits;
                ++point;
            } else {
                ++digits[static_cast<std::size_t>(i)];
            }
        }
        Normalise();
    }
};

// From the invariant text of a decimal ("-123.4500").
Digits FromPlainText(std::string_view text) {
    Digits d;
    // Example: "-123.4500" gives negative true, the digit string "1234500" with point 3, and after
    // Normalise "12345". "0.05" gives "005" with point 1, then "5" with point -1.
    if (!text.empty() && text.front() == '-') {
        d.negative = true;
        text.remove_prefix(1);
    }
    const auto dot = text.find('.');
    const std::string_view integer = text.substr(0, dot);
    d.digits = std::string(integer);
    if (dot != std::string_view::npos) d.digits += text.substr(dot + 1);
    d.point = static_cast<int>(integer.size());
    d.Normalise();
    return d;
}

// A double with the 15 significant digits that automation gives it.
Digits FromDouble(double v) {
    // Infinity and NaN have no digits, so they raise overflow.
    if (!std::isfinite(v)) throw ComError(automation::DISP_E_OVERFLOW);
    char buffer[48];
    // "%.14e" gives one digit before the point and 14 after, that is 15 significant digits.
    std::snprintf(buffer, sizeof buffer, "%.14e", v);  // "-1.23450000000000e+03"
    const std::string_view text(buffer);
    Digits d;
    std::size_t i = 0;
    if (text[i] == '-') {
        d.negative = true;
        ++i;
    }
    const auto e = text.find('e');
    for (; i < e; ++i)
        if (text[i] != '.') d.digits += text[i];
    // The exponent of "d.ddd e+k" is k for a leading digit before the point, so the point of 0.ddd
    // is k + 1. "1.2345e+03" gives point 4, which is 1234.5.
    d.point = std::atoi(buffer + e + 1) + 1;
    d.Normalise();
    return d;
}

// The number a value stands for; empty for a text that is not a number.
std::optional<Digits> NumberOf(const Variant& value) {
    // Values go through Decimal where they can, for exact digits. A double keeps its 15 digits. A
    // float or text that Decimal cannot hold falls back to a double. Text that is no number gives
    // nullopt. Other types go through the VT_DECIMAL conversion, and only its overflow falls back;
    // its other errors, such as a type mismatch, pass to the caller.
    if (value.Holds<double>()) return FromDouble(value.Get<double>());
    if (value.Holds<float>()) {
        if (const auto d = automation::Decimal::FromFloat(value.Get<float>()))
            return FromPlainText(d->ToString());
        return FromDouble(value.Get<float>());
    }
    if (value.IsString()) {
        bool overflow = false;
        if (const auto d = automation::Decimal::Parse(value.Get<std::string>(), &overflow))
            return FromPlainText(d->ToString());
        if (!overflow) return std::nullopt;
        return FromDouble(value.ToDouble());
    }
    try {
        return FromPlainText(
            automation::ChangeType(value, automation::VT_DECIMAL).Get<automation::Decimal>().ToString());
    } catch (const ComError& e) {
        if (e.Number() != automation::DISP_E_OVERFLOW) throw;
        return FromDouble(value.ToDouble());
    }
}

// The sections of a pattern, split at the ";" that are neither quoted nor escaped.
std::vector<std::string_view> Sections(std::string_view pattern) {
    // A backslash skips the next character, so "\;" never splits. Quote state toggles on every
    // double quote. At least one section always comes back, and "" gives one empty section.
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '\\') {
            ++i;
        } else if (!quoted && c == ';') {
            sections.push_back(pattern.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(pattern.substr(start));
    return sections;
}

// One section read into its parts.
struct Section {
    enum class Kind { Literal, Integer, Point, Fraction, Exponent };
    struct Token {
        Kind kind;
        std::string text;  // a literal's text, a placeholder's character, an exponent's "E+"
    };
    std::vector<Token> tokens;
    // The placeholder characters of each part in order. The exponent's are only counted later;
    // they make no tokens.
    std::string integerPlaceholders, fractionPlaceholders, exponentPlaceholders;
    bool grouping = false;
    bool hasExponent = false;
    // Count of "%" characters. Each one also stays in the text as a literal.
    int percent = 0;
    // Count of commas standing right before the point, an exponent or the end: each divides by
    // 1000.
    int thousandsScale = 0;

    explicit Section(std::string_view text) {
        bool inFraction = false, inExponent = false;
        int pendingCommas = 0;
        // Commas count for scaling only after an integer placeholder has been seen. "0,," ends
        // with thousandsScale 2, dividing by a million. A leading "," in ",0" is dropped.
        auto closeCommas = [&] {
            if (!integerPlaceholders.empty()) thousandsScale += pendingCommas;
            pendingCommas = 0;
        };
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '0' || c == '#') {
                if (inExponent) {
                    exponentPlaceholders += c;
                } else if (inFraction) {
                    fractionPlaceholders += c;
                    tokens.push_back({Kind::Fraction, std::string(1, c)});
                } else {
                    // A comma followed by another integer placeholder marks grouping instead of
                    // scaling: "#,##0" groups and does not scale.
                    if (pendingCommas > 0 && !integerPlaceholders.empty()) grouping = true;
                    pendingCommas = 0;
                    integerPlaceholders += c;
                    tokens.push_back({Kind::Integer, std::string(1, c)});
                }
            } else if (c == ',' && !inFraction && !inExponent) {
                ++pendingCommas;
            } else if (c == '.' && !inFraction && !inExponent) {
                closeCommas();
                inFraction = true;
                tokens.push_back({Kind::Point, "."});
            } else if ((c == 'E' || c == 'e') && !inExponent && i + 1 < text.size() &&
                       (text[i + 1] == '+' || text[i + 1] == '-')) {
                // Inside the fraction the commas were already settled at the ".".
                if (!inFraction) closeCommas();
                inExponent = hasExponent = true;
                tokens.push_back({Kind::Exponent, std::string(text.substr(i, 2))});
                ++i;
            } else if (c == '"') {
                // An unterminated quote takes the rest of the section as its text.
                const auto end = text.find('"', i + 1);
                Literal(
                    text.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
                i = end == std::string_view::npos ? text.size() : end;
            } else if (c == '\\') {
                // A trailing lone backslash writes nothing.
                if (i + 1 < text.size()) Literal(text.substr(++i, 1));
            } else {
                if (c == '%') ++percent;
                Literal(std::string_view(&text[i], 1));
            }
        }
        // A section ending in its fraction or exponent had its commas settled earlier.
        if (!inFraction && !inExponent) closeCommas();
    }

    // Adjacent literals merge into one token, so Render appends them in a single step.
    void Literal(std::string_view text) {
        if (!tokens.empty() && tokens.back().kind == Kind::Literal)
            tokens.back().text += text;
        else
            tokens.push_back({Kind::Literal, std::string(text)});
    }
};

std::string Grouped(const std::string& digits) {
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that starts a group of three counted from the right.
        // "1234567" gives "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// The magnitude written with a section; `minus` puts a sign before it unless it rounds to zero.
std::string Render(const Section& section, Digits number, bool minus) {
    const int integers = static_cast<int>(section.integerPlaceholders.size());
    const int fractions = static_cast<int>(section.fractionPlaceholders.size());
    // Each "%" shifts the point up by two (x100), and each scaling comma shifts it down by three.
    // Zero is left alone so that its point stays 0.
    if (!number.IsZero()) number.point += 2 * section.percent - 3 * section.thousandsScale;
    int exponent = 0;
    if (section.hasExponent) {
        // The exponent form keeps as many significant digits as there are placeholders. For 1234.5
        // with "0.00E+00": RoundTo(3) gives "123" with point 4, the exponent is 4 - 1 = 3, and the
        // result is "1.23E+03".
        number.RoundTo(integers + fractions);
        if (!number.IsZero()) {
            exponent = number.point - integers;
            number.point = integers;
        }
    } else {
        // Fixed form keeps the digits down to the last fraction place. 0.005 with "0.00" has point
        // -2, so it keeps 0 digits, rounding up to 0.01. 0.0004 keeps -1 digits and becomes zero.
        number.RoundTo(number.point + fractions);
    }

    // Integer digits, at least as many as the "0" placeholders ask for, right-aligned to them.
    std::string integerDigits;
    // Places past the significant digits read as '0': "12" with point 4 writes "1200". A point of
    // 0 or less writes no integer digit.
    for (int i = 0; i < number.point; ++i) integerDigits += number.At(i);
    const auto firstZero = section.integerPlaceholders.find('0');
    if (firstZero != std::string::npos) {
        // The padding width runs from the first "0" to the end. "#0" writes 0.5 as "1" (rounded),
        // and 0.4 as "0". "##" writes nothing for zero.
        const std::size_t width = section.integerPlaceholders.size() - firstZero;
        if (integerDigits.size() < width) integerDigits.insert(0, width - integerDigits.size(), '0');
    }
    // Which integer placeholder writes which digits: the first one everything beyond the others.
    std::vector<std::string> placed(static_cast<std::size_t>(integers));
    if (section.grouping) {
        // With grouping, the whole grouped text goes to the first placeholder and the others write
        // nothing.
        if (integers > 0) placed[0] = Grouped(integerDigits);
    } else {
        std::size_t remaining = integerDigits.size();
        // Placeholders take one digit each from the right, and the first one takes the rest.
        // "0-00" with 12345 writes "123-45". With no integer placeholder, the integer digits are
        // not written.
        for (int p = integers - 1; p >= 0; --p) {
            if (p == 0) {
                placed[0] = integerDigits.substr(0, remaining);
            } else if (remaining > 0) {
                placed[static_cast<std::size_t>(p)] = integerDigits.substr(--remaining, 1);
            }
        }
    }
    // Fraction digits; the "#" places at the end drop their zeros.
    std::string fractionDigits;
    for (int j = 0; j < fractions; ++j) fractionDigits += number.At(number.point + j);
    std::size_t shown = fractionDigits.size();
    // Only zeros under trailing "#" places are dropped. "0.0#" writes 1.5 as "1.5", and "0.00"
    // writes it as "1.50".
    while (shown > 0 && section.fractionPlaceholders[shown - 1] == '#' && fractionDigits[shown - 1] == '0')
        --shown;

    // The sign is written only when asked and when the rounded magnitude is not zero, so -0.001
    // with "0.00" gives "0.00".
    std::string out = (minus && !number.IsZero()) ? "-" : "";
    std::size_t integerIndex = 0, fractionIndex = 0;
    for (const auto& token : section.tokens) {
        switch (token.kind) {
            case Section::Kind::Literal:
            case Section::Kind::Point:
                out += token.text;
                break;
            case Section::Kind::Integer:
                out += placed[integerIndex++];
                break;
            case Section::Kind::Fraction:
                if (fractionIndex < shown) out += fractionDigits[fractionIndex];
                // The index also advances past a hidden place, so each token keeps to its own
                // digit.
                ++fractionIndex;
                break;
            case Section::Kind::Exponent: {
                out += token.text[0];
                // A negative exponent always writes "-". A "+" pattern also writes "+" for zero or
                // above; a "-" pattern writes no sign there.
                if (exponent < 0)
                    out += '-';
                else if (token.text[1] == '+')
                    out += '+';
                std::string digits = std::to_string(std::abs(exponent));
                const auto zeros = static_cast<std::size_t>(std::count(
                    section.exponentPlaceholders.begin(), section.exponentPlaceholders.end(), '0'));
                // Only "0" exponent placeholders pad: "E+00" writes exponent 3 as "E+03", and
                // "E+#" writes it as "E+3".
                if (digits.size() < zeros) digits.insert(0, zeros - digits.size(), '0');
                out += digits;
                break;
            }
        }
    }
    return out;
}

// The pattern a format name stands for; the pattern itself when it is no name. Empty: plain text.
std::string_view Named(std::string_view pattern) {
    using automation::EqualsNoCase;
    // "General Number" maps to the empty pattern, which FormatNumber answers with the plain text
    // of the value.
    if (EqualsNoCase(pattern, "General Number")) return "";
    if (EqualsNoCase(pattern, "Fixed")) return "0.00";
    if (EqualsNoCase(pattern, "Standard")) return "#,##0.00";
    if (EqualsNoCase(pattern, "Percent")) return "0.00%";
    if (EqualsNoCase(pattern, "Scientific")) return "0.00E+00";
    return pattern;
}

}  // namespace

std::string FormatNumber(const Variant& value, std::string_view pattern) {
    pattern = Named(pattern);
    const auto sections = Sections(pattern);
    if (value.IsNull())
        return sections.size() >= 4 ? Render(Section(sections[3]), Digits{}, false) : std::string();
    const auto number = NumberOf(value);
    // NumberOf answers nothing only for text, so the text itself comes back.
    if (!number) return value.Get<std::string>();
    if (pattern.empty()) return value.IsEmpty() ? "0" : value.ToString();

    // An empty zero or negative section ("0;;") falls back to the first section. The negative
    // section is given the magnitude without its sign.
    if (number->IsZero() && sections.size() >= 3 && !sections[2].empty())
        return Render(Section(sections[2]), *number, false);
    if (number->negative && sections.size() >= 2 && !sections[1].empty())
        return Render(Section(sections[1]), *number, false);
    return Render(Section(sections[0]), *number, number->negative);
}

}  // namespace dozud
