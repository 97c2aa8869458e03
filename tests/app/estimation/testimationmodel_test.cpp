// Pairing by name, the observations with their positions in Cartesian coordinates, the
// preparation of a cycle and the rows that one observation adds to the least-squares system.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/estimation/estimationfixture.h"
#include "estimation/tcomputation.h"
#include "estimation/tcyclesums.h"
#include "estimation/tdesignbuilder.h"
#include "estimation/testimationmodel.h"
#include "estimation/tleastsquaresresult.h"
#include "estimation/tleastsquaressolver.h"
#include "estimation/tleastsquaressystem.h"
#include "numeric/tcolumnvector.h"
#include "numeric/tmatrix.h"

namespace kelvo {
namespace {

using testing::AddPoints;
using testing::TPointRecord;
using testing::TStandInFrame;

std::vector<std::string> PairNames(const TPointPairList& pairs) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < pairs.Size(); ++i) {
        names.push_back(pairs[i].GetNameText());
    }
    return names;
}

std::vector<std::string> ListNames(const TSpatialPointList& list) {
    std::vector<std::string> names;
    for (const TSpatialPoint& point : list) {
        names.push_back(point.GetNameText());
    }
    return names;
}

TEST(Pairing, MarkedPointsAreLeftOutAndUnpairedPassivePointsAreCarriedOver) {
    TStandInFrame frame("local");
    TSpatialPointList active;
    TSpatialPointList passive;
    TSpatialPointList transformList;
    // State 1 is "!", 2 is "?".
    AddPoints(active,
              {{"A", {1, 2, 3}, 0},
               {"B", {4, 5, 6}, 0},
               {"C", {7, 8, 9}, 2},
               {"D", {1, 1, 1}, 0},
               {"E", {2, 2, 2}, 1},
               {"H", {3, 3, 3}, 0}},
              &frame);
    AddPoints(passive,
              {{"B", {0, 0, 1}, 0},
               {"A", {0, 0, 2}, 0},
               {"C", {0, 0, 3}, 0},
               {"D", {0, 0, 4}, 2},
               {"E", {0, 0, 5}, 0},
               {"F", {0, 0, 6}, 0},
               {"G", {0, 0, 7}, 1}},
              &frame);
    int transformCount = 5;
    TComputation computation;
    computation.PairPoints(active, passive, transformList, transformCount);

    // Pairs in passive-list order, referring to the listed points themselves.
    EXPECT_EQ(PairNames(computation.GetPairList()), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(computation.GetPairList()[0].GetActivePoint(), &active[1]);
    EXPECT_EQ(computation.GetPairList()[0].GetPassivePoint(), &passive[0]);
    EXPECT_EQ(computation.GetPairList()[1].GetMark(), 0);
    // A marked passive point (D, G) goes nowhere. A plain passive point whose only partner is
    // marked (C, E) has no partner, so it is carried over like F, which has none at all.
    EXPECT_EQ(ListNames(transformList), (std::vector<std::string>{"C", "E", "F"}));
    EXPECT_EQ(transformCount, 8);
    EXPECT_EQ(transformList[2].GetPosition()->GetVector().GetComponent(2), 6.0);
}

TEST(PointPairList, RefusesAPairWhoseMarkIsSet) {
    TPointPairList pairs;
    TPointPair pair;
    pair.SetMark(1);
    EXPECT_FALSE(pairs.AddPair(pair));
    pair.SetMark(0);
    EXPECT_TRUE(pairs.AddPair(pair));
    EXPECT_EQ(pairs.Size(), 1u);
}

// A model of four pairs whose new positions are the old ones shifted by (10, 20, 30).
class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        AddPoints(active,
                  {{"P1", {10, 20, 30}},
                   {"P2", {12, 20, 30}},
                   {"P3", {10, 24, 30}},
                   {"P4", {10, 20, 38}}},
                  &frame);
        AddPoints(passive,
                  {{"P1", {0, 0, 0}}, {"P2", {2, 0, 0}}, {"P3", {0, 4, 0}}, {"P4", {0, 0, 8}}},
                  &frame);
        int count = 0;
        computation.PairPoints(active, passive, transformList, count);
    }

    void Build(int scaleFixed) {
        ASSERT_TRUE(computation.GetModel().Build(computation.GetPairList(), scaleFixed, nullptr,
                                                 errorText));
    }

    TStandInFrame frame{"local"};
    TSpatialPointList active;
    TSpatialPointList passive;
    TSpatialPointList transformList;
    TComputation computation;
    std::string errorText;
};

TEST_F(ModelFixture, PreparationCountsFreeParametersAndRowsOfActiveObservations) {
    struct TCase {
        int scaleFixed;
        int u;
        int scaleIndex;
    };
    for (const TCase c : {TCase{0, 7, 6}, TCase{1, 6, -1}}) {
        Build(c.scaleFixed);
        TEstimationModel& model = computation.GetModel();
        EXPECT_EQ(model.GetScale().GetCurrent().GetValue(), 1.0);
        model.GetObservations()[1].SetActive(0);
        model.Prepare();

        EXPECT_EQ(model.GetParameterCount(), c.u) << "scale fixed " << c.scaleFixed;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(model.GetOrientation().GetIndex(k), k);
            EXPECT_EQ(model.GetTranslation().GetIndex(k), 3 + k);
        }
        if (c.scaleIndex >= 0) {
            EXPECT_EQ(model.GetScale().GetIndex(0), c.scaleIndex);
        } else {
            EXPECT_EQ(model.GetScale().IsFree(0), 0);
        }
        // Three active observations: 9 rows, 18 values; the inactive one gets no rows.
        EXPECT_EQ(model.GetRowCount(), 9);
        EXPECT_EQ(model.GetValueCount(), 18);
        const TObservationList& observations = model.GetObservations();
        EXPECT_EQ(observations[0].GetRowIndex(), 0);
        EXPECT_EQ(observations[2].GetRowIndex(), 3);
        EXPECT_EQ(observations[3].GetRowIndex(), 6);
        EXPECT_EQ(observations[3].GetSecondIndex(), 12);
        // Centroids of P1, P3, P4 only.
        EXPECT_DOUBLE_EQ(observations.GetOldCentroid().GetComponent(1), 4.0 / 3.0);
        EXPECT_DOUBLE_EQ(observations.GetOldCentroid().GetComponent(2), 8.0 / 3.0);
        EXPECT_DOUBLE_EQ(observations.GetNewCentroid().GetComponent(0), 10.0);
        EXPECT_DOUBLE_EQ(observations.GetNewCentroid().GetComponent(2), 30.0 + 8.0 / 3.0);
    }
}

// F(parameters) = m R (x - x_mean) + t for one observation, R from the elementary rotations.
// With turns, parameters[0 ... 2] are small turns d applied to the rotation of the angles a:
// R = R3(d3) R2(d2) R1(d1) R(a).
void ModelValue(const double parameters[7], const double reduced[3], const double* turnedAngles,
                double f[3]) {
    double r[3][3];
    testing::HandRotation(parameters[0], parameters[1], parameters[2], r);
    if (turnedAngles != nullptr) {
        double base[3][3];
        testing::HandRotation(turnedAngles[0], turnedAngles[1], turnedAngles[2], base);
        double turned[3][3];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                turned[i][j] = r[i][0] * base[0][j] + r[i][1] * base[1][j] + r[i][2] * base[2][j];
            }
        }
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                r[i][j] = turned[i][j];
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        f[i] =
            parameters[6] * (r[i][0] * reduced[0] + r[i][1] * reduced[1] + r[i][2] * reduced[2]) +
            parameters[3 + i];
    }
}

TEST_F(ModelFixture, RowsHoldTheMisclosuresAndTheDerivativesOfTheModelValue) {
    using TIncrements = TEstimationModel::TOrientationIncrements;
    // Values far from the start, so that every element of R and its derivatives matters.
    const double angles[3] = {0.3, -0.2, 1.1};
    const double others[4] = {0.1, -0.2, 0.3, 1.01}; // t, m
    for (const TIncrements kind : {TIncrements::kAngles, TIncrements::kAboutCurrentRotation}) {
        const bool turns = kind == TIncrements::kAboutCurrentRotation;
        Build(0);
        TEstimationModel& model = computation.GetModel();
        TAngleTriple triple;
        triple.fFirst = TAngle(angles[0]);
        triple.fSecond = TAngle(angles[1]);
        triple.fThird = TAngle(angles[2]);
        model.GetOrientation().SetCurrent(triple);
        model.GetTranslation().SetCurrent(TFreeVector(others[0], others[1], others[2], 0));
        model.GetScale().SetCurrent(TScalar(others[3]));
        model.SetOrientationIncrements(kind);
        model.Prepare();
        // The point of linearisation: the angles themselves, or no turn yet.
        const double parameters[7] = {turns ? 0.0 : angles[0],
                                      turns ? 0.0 : angles[1],
                                      turns ? 0.0 : angles[2],
                                      others[0],
                                      others[1],
                                      others[2],
                                      others[3]};
        const double* turnedAngles = turns ? angles : nullptr;

        TLeastSquaresSystem system;
        TDesignBuilder(model, system).SizeAndFill();
        ASSERT_EQ(system.GetA().GetCols(), 7);
        ASSERT_EQ(system.GetA().GetRows(), 12);

        const TObservationList& observations = model.GetObservations();
        for (std::size_t o = 0; o < observations.Size(); ++o) {
            double reducedOld[3];
            double reducedNew[3];
            for (int c = 0; c < 3; ++c) {
                reducedOld[c] = observations[o].GetOldPosition().GetComponent(c) -
                                observations.GetOldCentroid().GetComponent(c);
                reducedNew[c] = observations[o].GetNewPosition().GetComponent(c) -
                                observations.GetNewCentroid().GetComponent(c);
            }
            double f[3];
            ModelValue(parameters, reducedOld, turnedAngles, f);
            const int r = observations[o].GetRowIndex();
            for (int row = 0; row < 3; ++row) {
                EXPECT_NEAR(system.GetW().GetElement(r + row), f[row] - reducedNew[row], 1e-12);
                EXPECT_EQ(system.GetP().GetElement(r + row), 1.0);
            }
            // Central differences with step 1e-6: truncation error about 1e-12 times the third
            // derivative (coordinates below 10 m), rounding about 1e-16 * 10 / 1e-6 = 1e-9.
            const double h = 1e-6;
            for (int k = 0; k < 7; ++k) {
                double plus[7];
                double minus[7];
                for (int j = 0; j < 7; ++j) {
                    plus[j] = parameters[j] + (j == k ? h : 0.0);
                    minus[j] = parameters[j] - (j == k ? h : 0.0);
                }
                double fPlus[3];
                double fMinus[3];
                ModelValue(plus, reducedOld, turnedAngles, fPlus);
                ModelValue(minus, reducedOld, turnedAngles, fMinus);
                for (int row = 0; row < 3; ++row) {
                    EXPECT_NEAR(system.GetA().GetElement(r + row, k),
                                (fPlus[row] - fMinus[row]) / (2.0 * h), 1e-8)
                        << "turns " << turns << " observation " << o << " row " << row
                        << " parameter " << k;
                }
            }
        }
    }
}

// The normal equations formed from the sums of the pairs (the sums form of the rejection
// loop) against those formed from the rows above, and its residual map against the residuals
// v = A dx + w of the rows: for both kinds of orientation increments, the scale free and held,
// away from the solution (so that A^T w is far from 0), with some observations rejected. The
// two differ in rounding only: tolerance 1e-11 of each element's scale, sqrt(N(i, i) N(j, j))
// for N and sqrt(N(i, i) w^T w) for A^T w, and 1e-9 m for v. (Far from the origin the rows'
// centroids, rounded sums of the coordinates, would shift every reduced coordinate alike by
// up to some 1e-9 m, and sum w with it; the sums' own accuracy there is tested with them.)
TEST(SumsForm, NormalEquationsAndResidualsAgreeWithThoseFormedFromTheRows) {
    using TIncrements = TEstimationModel::TOrientationIncrements;
    std::vector<TPointRecord> oldPoints;
    std::vector<TPointRecord> newPoints;
    testing::MakeCommonPoints({0.3, -0.2, 1.1, 1.01, 0.0, 0.0, 0.0}, 40, {1000.0, 2000.0, 50.0},
                              500.0, 0.002, 4, oldPoints, newPoints);
    for (const TIncrements kind : {TIncrements::kAngles, TIncrements::kAboutCurrentRotation}) {
        for (const int scaleFixed : {0, 1}) {
            const std::string what =
                std::string(kind == TIncrements::kAngles ? "angles" : "turns") +
                (scaleFixed != 0 ? ", scale held" : ", scale free");
            TStandInFrame frame("local");
            TSpatialPointList active;
            TSpatialPointList passive;
            TSpatialPointList transformList;
            AddPoints(active, newPoints, &frame);
            AddPoints(passive, oldPoints, &frame);
            TComputation computation;
            int count = 0;
            computation.PairPoints(active, passive, transformList, count);
            std::string errorText;
            TEstimationModel& model = computation.GetModel();
            ASSERT_TRUE(model.Build(computation.GetPairList(), scaleFixed, nullptr, errorText));
            TCycleSums sums;
            sums.Build(model.GetObservations());
            for (const std::size_t rejected : {3u, 17u, 18u, 39u}) {
                model.GetObservations()[rejected].SetActive(0);
                sums.Remove(rejected);
            }
            TAngleTriple triple;
            triple.fFirst = TAngle(0.3002);
            triple.fSecond = TAngle(-0.1997);
            triple.fThird = TAngle(1.1004);
            model.GetOrientation().SetCurrent(triple);
            model.GetTranslation().SetCurrent(TFreeVector(0.1, -0.2, 0.3, 0));
            model.GetScale().SetCurrent(TScalar(1.0101));
            model.SetOrientationIncrements(kind);
            model.Prepare();
            const int u = model.GetParameterCount();
            const int n = model.GetRowCount();

            TLeastSquaresSystem system;
            TDesignBuilder(model, system).SizeAndFill();
            TLeastSquaresSolver solver;
            TLeastSquaresResult result(u, n, n);
            ASSERT_TRUE(solver.SolveNormalEquations(system, result)) << what;
            ASSERT_TRUE(solver.ComputeResiduals(system, result)) << what;
            const TMatrix& rowsNormal = solver.GetNormalMatrix();
            double squares = 0.0;
            for (int k = 0; k < n; ++k) {
                squares += system.GetW().GetElement(k) * system.GetW().GetElement(k);
            }

            const TPointPairRowBuilder rows(model);
            TMatrix normal;
            TColumnVector atw;
            rows.FormNormalEquations(sums, normal, atw);
            ASSERT_EQ(normal.GetRows(), u) << what;
            ASSERT_EQ(atw.GetSize(), u) << what;
            for (int i = 0; i < u; ++i) {
                const double nii = rowsNormal.GetElement(i, i);
                for (int j = 0; j < u; ++j) {
                    const double scale = std::sqrt(nii * rowsNormal.GetElement(j, j));
                    EXPECT_NEAR(normal.GetElement(i, j), rowsNormal.GetElement(i, j), 1e-11 * scale)
                        << what << " N(" << i << ", " << j << ")";
                }
                EXPECT_NEAR(atw.GetElement(i), -solver.GetRightHandSide().GetElement(i),
                            1e-11 * std::sqrt(nii * squares))
                    << what << " A^T w(" << i << ")";
            }

            TCycleSums::TResidualMap map;
            rows.ResidualMap(result.GetDx(), map);
            const TObservationList& observations = model.GetObservations();
            for (const TPointPairObservation& observation : observations) {
                if (observation.IsActive() == 0) {
                    continue;
                }
                const int r = observation.GetRowIndex();
                for (int i = 0; i < 3; ++i) {
                    double v = map.fOffset[i] - (observation.GetNewPosition().GetComponent(i) -
                                                 observations.GetNewCentroid().GetComponent(i));
                    for (int j = 0; j < 3; ++j) {
                        v += map.fMap[i][j] * (observation.GetOldPosition().GetComponent(j) -
                                               observations.GetOldCentroid().GetComponent(j));
                    }
                    EXPECT_NEAR(v, result.GetV().GetElement(r + i), 1e-9)
                        << what << " " << observation.GetPair().GetNameText() << " row " << i;
                }
            }
        }
    }
}

// The angles of a rotation rebuild it, at phi = +-100 gon too, where omega and kappa turn
// about the same axis. Tolerance 2e-15: a few units of epsilon in each element (R and the
// angles pass through a handful of roundings each).
TEST(OrientationAngles, RebuildTheirRotationForEveryPhi) {
    const double pi = 3.14159265358979323846;
    struct TCase {
        const char* what;
        double omega, phi, kappa;
        bool anglesBack; // the angles themselves are unique and come back
    };
    const TCase cases[] = {
        {"general", 0.3, -0.2, 1.1, true},
        {"identity", 0.0, 0.0, 0.0, true},
        {"half turns about x and z", pi, 0.1, -pi, false},
        {"phi = +100 gon", 0.3, pi / 2.0, -0.2, false},
        {"phi = -100 gon", -1.3, -pi / 2.0, 2.9, false},
        {"1e-9 rad from the lock", 0.7, pi / 2.0 - 1e-9, 0.4, false},
        {"1e-4 rad from the lock", 0.7, -pi / 2.0 + 1e-4, 0.4, true},
    };
    // Q (Q^T R) is R with a rounding error in every element, as a rotation found by a
    // computation (rather than built from angles) has: at the lock r21 and r22 are then
    // rounding noise, and so is the direction they give omega.
    double q[3][3];
    testing::HandRotation(0.4, -1.0, 2.2, q);
    for (const TCase& c : cases) {
        double exact[3][3];
        testing::HandRotation(c.omega, c.phi, c.kappa, exact);
        double qtr[3][3];
        double r[3][3];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                qtr[i][j] = q[0][i] * exact[0][j] + q[1][i] * exact[1][j] + q[2][i] * exact[2][j];
            }
        }
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                r[i][j] = q[i][0] * qtr[0][j] + q[i][1] * qtr[1][j] + q[i][2] * qtr[2][j];
            }
        }
        const TAngleTriple angles = TOrientationParameters::AnglesOfRotation(r);
        EXPECT_EQ(
            angles.fFirst.IsDefined() + angles.fSecond.IsDefined() + angles.fThird.IsDefined(), 3)
            << c.what;
        double back[3][3];
        testing::HandRotation(angles.fFirst.GetRadians(), angles.fSecond.GetRadians(),
                              angles.fThird.GetRadians(), back);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(back[i][j], r[i][j], 2e-15) << c.what << " R" << i << j;
            }
        }
        EXPECT_LE(std::fabs(angles.fSecond.GetRadians()), pi / 2.0) << c.what;
        if (c.anglesBack) {
            // Away from the lock an angle error e changes R by about e; near it, by
            // e cos(phi), so the angles are only as good as 2e-15 / cos(phi).
            const double tolerance = 2e-15 / std::cos(c.phi);
            EXPECT_NEAR(angles.fFirst.GetRadians(), c.omega, tolerance) << c.what;
            EXPECT_NEAR(angles.fSecond.GetRadians(), c.phi, 2e-15) << c.what;
            EXPECT_NEAR(angles.fThird.GetRadians(), c.kappa, tolerance) << c.what;
        }
    }
}

TEST(ObservationPositions, NonCartesianPositionsAreCarriedIntoTheCartesianFrame) {
    // Active points held in plane coordinates plus height (system 2), passive points in
    // x, y, z. The Cartesian frame is reached by a shift of (1000, 2000, 3000).
    TStandInFrame projection("projection", 1000.0, 2000.0, 3000.0);
    TStandInFrame local("local");
    TStandInFrame cartesian("ZCS");
    TSpatialPointList active;
    TSpatialPointList passive;
    TSpatialPointList transformList;
    AddPoints(active, {{"P1", {1, 2, 3}}, {"P2", {4, 5, 6}}, {"P3", {7, 8, 10}}}, &projection, 2);
    AddPoints(passive, {{"P1", {1, 2, 3}}, {"P2", {4, 5, 6}}, {"P3", {7, 8, 10}}}, &local, 0);
    int count = 0;

    TComputation computation;
    computation.PairPoints(active, passive, transformList, count);
    std::string errorText;
    ASSERT_TRUE(computation.GetModel().Build(computation.GetPairList(), 0, &cartesian, errorText));
    EXPECT_EQ(errorText, "");
    const TPointPairObservation& second = computation.GetModel().GetObservations()[1];
    EXPECT_EQ(second.GetNewPosition().GetCoordSysId(), 0);
    EXPECT_EQ(second.GetNewPosition().GetComponent(0), 1004.0);
    EXPECT_EQ(second.GetNewPosition().GetComponent(2), 3006.0);
    EXPECT_EQ(second.GetOldPosition().GetComponent(0), 4.0);
    EXPECT_EQ(second.GetOldPosition().GetComponent(2), 6.0);
    // The listed point itself stays where it was.
    EXPECT_EQ(active[1].GetPosition()->GetFrame(), &projection);
    EXPECT_EQ(active[1].GetPosition()->GetVector().GetComponent(0), 4.0);
    EXPECT_EQ(local.GetConversionCount(), 0);

    // Without a Cartesian frame, or without a route into it, the pairs cannot be used.
    struct TCase {
        const char* what;
        TVReferenceFrame* frame;
    };
    TStandInFrame refusing("refusing");
    projection.Refuse();
    for (const TCase c : {TCase{"no frame", nullptr}, TCase{"no route", &refusing}}) {
        errorText.clear();
        EXPECT_FALSE(computation.GetModel().Build(computation.GetPairList(), 0, c.frame, errorText))
            << c.what;
        EXPECT_EQ(errorText, "Error in point pairing: No Cartesian coordinates for point P1.\n")
            << c.what;
        EXPECT_EQ(computation.GetModel().GetObservations().Size(), 0u) << c.what;
    }
}

// A projection frame's formulas give NaN far from the site: every pair with such a point is
// named, in pair order, whichever of its two points it is, and the model stays empty.
TEST(ObservationPositions, PairsWithNonFiniteCoordinatesAreEachNamed) {
    TStandInFrame projection("projection");
    TStandInFrame far("far", std::nan(""), 0.0, 0.0);
    TStandInFrame local("local");
    TStandInFrame cartesian("ZCS");
    TSpatialPointList active;
    TSpatialPointList passive;
    TSpatialPointList transformList;
    AddPoints(active, {{"P1", {1, 2, 3}}, {"P3", {7, 8, 10}}}, &projection, 2);
    AddPoints(active, {{"P4", {1, 1, 1}}}, &far, 2);
    AddPoints(passive, {{"P1", {1, 2, 3}}}, &local, 0);
    AddPoints(passive, {{"P3", {7, 8, 10}}}, &far, 2);
    AddPoints(passive, {{"P4", {1, 1, 1}}}, &local, 0);
    int count = 0;
    TComputation computation;
    computation.PairPoints(active, passive, transformList, count);

    std::string errorText = "Earlier\n";
    EXPECT_FALSE(computation.GetModel().Build(computation.GetPairList(), 0, &cartesian, errorText));
    EXPECT_EQ(errorText, "Earlier\n"
                         "Point P3: coordinates not finite (position too far from the site for the "
                         "projection frame)\n"
                         "Point P4: coordinates not finite (position too far from the site for the "
                         "projection frame)\n");
    EXPECT_EQ(computation.GetModel().GetObservations().Size(), 0u);
}

} // namespace
} // namespace kelvo
