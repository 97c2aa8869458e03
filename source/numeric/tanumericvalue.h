#ifndef KELVO_NUMERIC_TANUMERICVALUE_H
#define KELVO_NUMERIC_TANUMERICVALUE_H

namespace kelvo {

// Root of every numeric value, vector, matrix and affine transformation: something that is
// either defined or not. Definedness travels through every computation instead of failures:
// a result built from an undefined operand is itself undefined.
class TVNumericValue {
public:
    virtual int IsDefined() const = 0;
    virtual void SetDefined(int flag) = 0;
    virtual bool IsUndefined() const = 0;

protected:
    TVNumericValue() = default;
    TVNumericValue(const TVNumericValue&) = default;
    TVNumericValue& operator=(const TVNumericValue&) = default;
    ~TVNumericValue() = default;
};

// Holds the defined flag: 0 is undefined, any other value defined (setters use 1).
class TANumericValue : public TVNumericValue {
public:
    int IsDefined() const override { return fDefined; }
    void SetDefined(int flag) override { fDefined = flag; }
    bool IsUndefined() const override { return fDefined == 0; }

    // This value's flag when both flags are non-zero and equal, otherwise 0. Two-operand
    // arithmetic gives its result this flag.
    virtual int CommonDefinition(const TVNumericValue& other) const;
    // Sets the flag to 1 if it is 0; every setter calls it after storing its real.
    virtual void MarkDefined();

protected:
    TANumericValue() = default;
    explicit TANumericValue(int flag) : fDefined(flag) {}
    TANumericValue(const TANumericValue&) = default;
    TANumericValue& operator=(const TANumericValue&) = default;
    ~TANumericValue() = default;

    int fDefined = 0;
};

} // namespace kelvo

#endif
