// The extent of fuzzy sets: closed intervals, universes of discourse (one
// interval per dimension) and alpha-cuts (unions of boxes of intervals).
#ifndef KYN_UNIVERSE_H
#define KYN_UNIVERSE_H

// One closed interval. low > high means empty; the library writes the empty
// interval as [1.0, -1.0]. Plain data, copied bytewise.
struct CInterval {
  double low;
  double high;
};

// Universe of discourse: the product of m_dim intervals. Contexts and most
// sets use one dimension; Cartesian products make more.
class CUniverse {
 public:
  CUniverse(double low, double high, int dim = 1);
  CUniverse(const CInterval* bounds, int dim);  // bounds borrowed, copied
  CUniverse(const double bounds[2], int dim);   // every dimension [bounds[0], bounds[1]]
  CUniverse(const CUniverse& other);
  CUniverse& operator=(const CUniverse& other);
  ~CUniverse();

  // Interval of dimension i, counted from 0.
  const CInterval& getBounds(int i) const;
  CInterval& getBounds(int i);

  // Same dimension and bitwise equal intervals: 0.0 and -0.0 differ, a NaN
  // equals the same NaN. Two sets share a grid only on identical bounds.
  bool operator==(const CUniverse& other) const;
  bool operator!=(const CUniverse& other) const { return !(*this == other); }

  int m_dim;
  CInterval* m_bounds;  // owned, m_dim entries (new[])
};

// An alpha-cut: the union of m_intervalsN boxes, each the product of m_dim
// intervals. A box is empty when one of its intervals is; the cut is empty
// when all its boxes are. Interval arithmetic works on single-box cuts and
// reads the first dimension.
class CACut {
 public:
  // One one-dimensional box, empty (so that arrays of cuts can be made).
  CACut();
  // intervalsN boxes of dim dimensions, every interval empty.
  CACut(int intervalsN, int dim);
  CACut(double low, double high);  // one box [low, high]
  explicit CACut(double point);    // one box [point, point]
  CACut(const CACut& other);
  CACut& operator=(const CACut& other);
  ~CACut();

  // Some box contains the point (one coordinate per dimension). A cut with
  // a box of 0 dimensions contains everything, a cut without boxes nothing.
  bool isIn(const double* point) const;
  // A one-dimensional point: compared with the first interval of each box,
  // the one the interval arithmetic reads (a box of 0 dimensions contains it).
  bool isIn(double x) const;
  bool isIn(int x) const { return isIn(static_cast<double>(x)); }

  // Interval of dimension d of box i, both counted from 1.
  const CInterval& interval(int i, int d) const;
  CInterval& interval(int i, int d);

  bool isEmpty() const;
  bool isConvex() const;  // one box, or empty

  static CACut add(const CACut& aCut1, const CACut& aCut2);
  static CACut subtract(const CACut& aCut1, const CACut& aCut2);
  static CACut multiply(const CACut& aCut1, const CACut& aCut2);
  static CACut divide(const CACut& aCut1, const CACut& aCut2);

  bool isSubsetOf(const CACut& aCut2) const;  // this lies inside aCut2
  bool contains(const CACut& aCut2) const;    // aCut2 lies inside this
  // Largest distance between the corresponding bounds.
  double distance(const CACut& aCut2) const;

  int m_dim;
  int m_intervalsN;
  CInterval** m_intervals;  // owned: m_intervalsN boxes (new[]), each m_dim intervals (new[])

 private:
  void allocate(int intervalsN, int dim);
  void release();
};

#endif
