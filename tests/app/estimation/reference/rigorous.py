"""The statistics of a similarity X~ = T + m R(omega, phi, kappa) x~ in the Gauss-Helmert model,
evaluated at given parameters, written here from the textbook model and nothing of the
program's: the parameters in the absolute form the listing prints (omega, phi, kappa, T, m),
the rotation's derivatives by differentiating its elementary rotations, the model linearised
at the adjusted old positions x~ = x + vx of the solution, and dense matrices.

At the solution the conditions f_i = T + m R x~_i - X~_i = 0 are linear in the observations,
so for given parameters the misclosures e_i = T + m R x_i - X_i, their cofactors
Q_w,i = Sigma_X,i + m^2 R Sigma_x,i R^T and the correlates k_i = -Q_w,i^-1 e_i give the
residuals vx_i = Sigma_x,i (m R)^T k_i and vX_i = -Sigma_X,i k_i. With A_i = df_i / dp at x~_i:
N = sum A_i^T Q_w,i^-1 A_i, Q = N^-1, Omega = sum e_i^T Q_w,i^-1 e_i, Q_e,i = Q_w,i - A_i Q A_i^T.
"""
import numpy as np
from scipy import optimize, stats


def elementary(omega, phi, kappa):
    """R1(omega), R2(phi), R3(kappa) with the program's sense of rotation, and their
    derivatives."""
    c, s = np.cos, np.sin
    r1 = np.array([[1, 0, 0], [0, c(omega), s(omega)], [0, -s(omega), c(omega)]])
    r2 = np.array([[c(phi), 0, -s(phi)], [0, 1, 0], [s(phi), 0, c(phi)]])
    r3 = np.array([[c(kappa), s(kappa), 0], [-s(kappa), c(kappa), 0], [0, 0, 1]])
    d1 = np.array([[0, 0, 0], [0, -s(omega), c(omega)], [0, -c(omega), -s(omega)]])
    d2 = np.array([[-s(phi), 0, -c(phi)], [0, 0, 0], [c(phi), 0, -s(phi)]])
    d3 = np.array([[-s(kappa), c(kappa), 0], [-c(kappa), -s(kappa), 0], [0, 0, 0]])
    return (r1, r2, r3), (d1, d2, d3)


def angles_of(r):
    """omega, phi, kappa of R = R3(kappa) R2(phi) R1(omega), phi within +-pi/2 (as printed)."""
    return np.arctan2(-r[2, 1], r[2, 2]), np.arcsin(np.clip(r[2, 0], -1, 1)), np.arctan2(-r[1, 0], r[0, 0])


def design(angles, m, x, scale_free):
    """d(T + m R x) / d(omega, phi, kappa, T, [m]) at x: 3 x u."""
    (r1, r2, r3), (d1, d2, d3) = elementary(*angles)
    columns = [m * (r3 @ r2 @ d1 @ x), m * (r3 @ d2 @ r1 @ x), m * (d3 @ r2 @ r1 @ x)]
    a = np.column_stack(columns + [np.eye(3)])
    if scale_free:
        a = np.column_stack([a, r3 @ r2 @ r1 @ x])
    return a


def figures(old, new, cov_new, cov_old, r, m, t, scale_free, apriori=False, weighted=True, alpha=0.001,
            power=0.80):
    """Every figure of the solution (r, m, t) for the points old (n x 3), new (n x 3) with the
    covariances cov_new, cov_old (n x 3 x 3). Returns a dict:
    omega (v^T P v), dof, factor (s^2), q (the parameters' cofactor, u x u), sigma (s sqrt(q_jj),
    angles in radians), correlation, and per point: e, qw, qe, test T, t_prio, t_post, p_prio,
    p_post, standardized residuals, leave-one-out residual Q_w Q_e^-1 e, gross error, MDB,
    redundancy numbers of both systems; and image_covariance(x, cov_x), the covariance of H(x)
    of an old position with its own covariance (one variance factor for both parts).
    apriori: s^2 = 1 (the a-priori variance); weighted: the covariances are the a-priori
    precision, whose sigma0 = 1 scales the MDB (without, the estimated sigma0 does)."""
    n = len(old)
    angles = angles_of(r)
    u = 7 if scale_free else 6
    e = t + m * (r @ old.T).T - new
    qw = [cov_new[i] + m * m * r @ cov_old[i] @ r.T for i in range(n)]
    w = [np.linalg.inv(q) for q in qw]
    adjusted = np.array([old[i] + cov_old[i] @ (m * r.T) @ (-w[i] @ e[i]) for i in range(n)])
    a = [design(angles, m, adjusted[i], scale_free) for i in range(n)]
    normal = sum(a[i].T @ w[i] @ a[i] for i in range(n))
    q = np.linalg.inv(normal)
    omega = float(sum(e[i] @ w[i] @ e[i] for i in range(n)))
    dof = 3 * n - u
    factor = 1.0 if apriori else omega / dof
    sigma = np.sqrt(factor * np.diag(q))
    correlation = q / np.sqrt(np.outer(np.diag(q), np.diag(q)))
    critical = stats.chi2.ppf(1 - alpha, 3)
    lambda0 = optimize.brentq(lambda x: stats.ncx2.sf(critical, 3, x) - power, 1e-6, 200)
    points = []
    for i in range(n):
        qe = qw[i] - a[i] @ q @ a[i].T
        qe_e = np.linalg.solve(qe, e[i])
        test = float(e[i] @ qe_e)
        leave_out = (omega - test) / (dof - 3)
        big_m = w[i] - w[i] @ a[i] @ q @ a[i].T @ w[i]
        nabla = -qw[i] @ qe_e
        points.append({
            "e": e[i], "qw": qw[i], "qe": qe, "test": test,
            "t_prio": test / 3, "t_post": test / (3 * leave_out),
            "p_prio": stats.chi2.sf(test, 3), "p_post": stats.f.sf(test / (3 * leave_out), 3, dof - 3),
            "standardized": e[i] / (np.sqrt(factor) * np.sqrt(np.diag(qe))),
            "leave_one_out": qw[i] @ qe_e, "gross_error": nabla,
            "mdb": np.sqrt(lambda0) * (1.0 if weighted else np.sqrt(omega / dof)) * nabla / np.sqrt(test),
            "redundancy_new": np.diag(big_m @ cov_new[i]),
            "redundancy_old": np.diag((m * r).T @ big_m @ (m * r) @ cov_old[i])})

    def image_covariance(x, cov_x):
        jac = design(angles, m, x, scale_free)
        return factor * (jac @ q @ jac.T + m * m * r @ cov_x @ r.T)

    return {"omega": omega, "dof": dof, "factor": factor, "q": q, "sigma": sigma,
            "correlation": correlation, "points": points, "image_covariance": image_covariance,
            "lambda0": lambda0}


def diagonal(sigmas):
    """n x 3 standard deviations as n x 3 x 3 covariances."""
    return np.array([np.diag(np.asarray(s, float) ** 2) for s in sigmas])


def solution_of(report):
    """R (as estimated), m and T of a quality report."""
    matrix = np.array(report["transformation"]["matrix_4x4"])
    r = np.array(report["rotation_matrix"])
    return r, report["parameters"]["scale"], matrix[:3, 3]


def reported_sigma(report):
    """The report's standard deviations in the order omega, phi, kappa (radians), T, m."""
    s = report["sigma"]
    gon = np.pi / 200
    values = [s["omega_gon"] * gon, s["phi_gon"] * gon, s["kappa_gon"] * gon, s["tx_m"], s["ty_m"], s["tz_m"]]
    if "scale" in s:
        values.append(s["scale"])
    return np.array(values)
