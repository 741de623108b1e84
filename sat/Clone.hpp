#pragma once
// Root of the solver class tree: an object that can copy itself.

namespace Glucose {

class Clone {
public:
    virtual Clone* makeCopy() const = 0;
    virtual ~Clone() = default;
};

}  // namespace Glucose
