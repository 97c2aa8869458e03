#ifndef KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TAPOSITIONFILTER_H
#define KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TAPOSITIONFILTER_H

namespace kelvo {

class TACoordSysVector;
class TAStreamFormatter;
class TSpatialPosition;

// The text form of one coordinate triple, per coordinate kind: x y z (kind 0), Phi Lambda H
// (kind 1), x y h (kind 2). Each component is read and written through the formatter's
// length or angle filter, so its unit is that of the formatter's formats. Each filter is a
// stateless object that exists once (Instance), shared by all formatters.
//
// Reading (ReadVector, and ReadPosition, which then hands the vector to the position's
// frame): the vector is bound to the filter's kind and undefined until all three components
// are read and defined. Before each component a line end or the end of the file (after
// blanks) ends the reading with "No coordinates to read", "There's only one coordinate to
// read" or "There's only two coordinates to read"; a component that is not valid ends it
// with "The <x> coordinate is not valid" (and so on, per component). A component is valid
// only when it ends at a blank, a line end or the end of the file: a number glued to more
// text (3554.7.4991) is not valid, and the rest of that text is passed over. Only the last
// message of a triple stays on the formatter; it replaces the component filter's own
// message. Blanks and the line end after the third component stay in the stream, and no
// component is read past the line end. Nothing throws.
//
// Writing (WriteVector, and WritePosition, which first expresses the position in the
// filter's kind through its frame): a defined vector is written as its three components
// separated by the formatter's separator, in the widths and decimals set on the formatter;
// an undefined one as 3 w + 1 blanks, w being the point layout's coordinate width (the value
// width for WriteVector of the x y z filter). No line end is written.
class TAPositionFilter {
public:
    virtual void ReadVector(TAStreamFormatter& formatter, TACoordSysVector& vector) const = 0;
    virtual void ReadPosition(TAStreamFormatter& formatter, TSpatialPosition& position) const = 0;
    virtual void WriteVector(TAStreamFormatter& formatter,
                             const TACoordSysVector& vector) const = 0;
    virtual void WritePosition(TAStreamFormatter& formatter,
                               const TSpatialPosition& position) const = 0;
    virtual ~TAPositionFilter() = default;

    // Coordinate kinds 0, 1, 2; null for any other kind.
    static const TAPositionFilter* ForKind(int kind);

    TAPositionFilter(const TAPositionFilter&) = delete;
    TAPositionFilter& operator=(const TAPositionFilter&) = delete;

protected:
    // What tells the three filters apart: the kind, which components are angles, and the
    // invalid-component messages.
    struct TForm {
        int kind;
        bool angular[3];
        const char* invalid[3];
    };

    TAPositionFilter() = default;

    static void ReadWithForm(TAStreamFormatter& formatter, TACoordSysVector& vector,
                             const TForm& form);
    static void ReadPositionWithForm(TAStreamFormatter& formatter, TSpatialPosition& position,
                                     const TForm& form);
    // blankWidth: the w of the 3 w + 1 blanks of an undefined vector.
    static void WriteWithForm(TAStreamFormatter& formatter, const TACoordSysVector& vector,
                              const TForm& form, int blankWidth);
    static void WritePositionWithForm(TAStreamFormatter& formatter,
                                      const TSpatialPosition& position, const TForm& form);
};

// x, y, z lengths; messages name <x>, <y>, <z>.
class TXYZPositionFilter final : public TAPositionFilter {
public:
    static const TXYZPositionFilter& Instance();
    void ReadVector(TAStreamFormatter& formatter, TACoordSysVector& vector) const override;
    void ReadPosition(TAStreamFormatter& formatter, TSpatialPosition& position) const override;
    void WriteVector(TAStreamFormatter& formatter, const TACoordSysVector& vector) const override;
    void WritePosition(TAStreamFormatter& formatter,
                       const TSpatialPosition& position) const override;

private:
    TXYZPositionFilter() = default;

    static const TForm kForm;
};

// Latitude and longitude angles and a height; messages name <Phi>, <Lambda>, <H>. While the
// formatter's coordinate kind is 1, the two angles are written with the value decimals
// replaced (6 for degrees-minutes-seconds, the value decimals + 5 for gon), restored for H.
class TPhiLambdaHPositionFilter final : public TAPositionFilter {
public:
    static const TPhiLambdaHPositionFilter& Instance();
    void ReadVector(TAStreamFormatter& formatter, TACoordSysVector& vector) const override;
    void ReadPosition(TAStreamFormatter& formatter, TSpatialPosition& position) const override;
    void WriteVector(TAStreamFormatter& formatter, const TACoordSysVector& vector) const override;
    void WritePosition(TAStreamFormatter& formatter,
                       const TSpatialPosition& position) const override;

private:
    TPhiLambdaHPositionFilter() = default;

    static const TForm kForm;
};

// Plane x, y and a height h, all lengths; messages name <x>, <y>, <h>.
class TXYHPositionFilter final : public TAPositionFilter {
public:
    static const TXYHPositionFilter& Instance();
    void ReadVector(TAStreamFormatter& formatter, TACoordSysVector& vector) const override;
    void ReadPosition(TAStreamFormatter& formatter, TSpatialPosition& position) const override;
    void WriteVector(TAStreamFormatter& formatter, const TACoordSysVector& vector) const override;
    void WritePosition(TAStreamFormatter& formatter,
                       const TSpatialPosition& position) const override;

private:
    TXYHPositionFilter() = default;

    static const TForm kForm;
};

} // namespace kelvo

#endif
