// A visitor made of lambdas, for std::visit and visit_element.
#pragma once

namespace tovrix::host {

template <typename... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <typename... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;  // for compilers without aggregate deduction (clang before 17)

}  // namespace tovrix::host
