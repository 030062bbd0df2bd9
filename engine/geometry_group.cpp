/*
 * Keeps the members of a group as owned clones and answers questions about the group by folding
 * over them in order. Copying a group and replacing a member both clone, so two groups share no
 * member. Callers count from 1, and an index is checked against PartCount() before it is shifted
 * to the zero-based vector. Areas and lengths are plain sums, so overlapping members count twice.
 */
#include "engine/geometry_group.h"

namespace engine {

GeoCompound::GeoCompound(const GeoCompound& other) : Geometry(other)
{
    members_.reserve(other.members_.size());
    for (const GeometryPtr& m : other.members_)
        members_.push_back(m->Clone());
}

GeoCompound& GeoCompound::operator=(const GeoCompound& other)
{
    if (this != &other) {
        // All cloning happens before this group changes, so an exception while cloning leaves it
        // as it was.
        GeoCompound copy(other);
        Geometry::operator=(other);
        members_ = std::move(copy.members_);
    }
    return *this;
}

GeometryPtr GeoCompound::GetGeometry(int i) const
{
    const Geometry* m = Member(i);
    return m ? m->Clone() : nullptr;
}

bool GeoCompound::SetGeometry(int i, const Geometry& g)
{
    if (i < 1 || i > PartCount())
        return false;
    members_[static_cast<std::size_t>(i - 1)] = g.Clone();
    return true;
}

bool GeoCompound::RemoveGeometry(int i)
{
    if (i < 1 || i > PartCount())
        return false;
    members_.erase(members_.begin() + (i - 1));
    return true;
}

bool GeoCompound::RemoveLast()
{
    if (members_.empty())
        return false;
    members_.pop_back();
    return true;
}

const Geometry* GeoCompound::Member(int i) const
{
    if (i < 1 || i > PartCount())
        return nullptr;
    return members_[static_cast<std::size_t>(i - 1)].get();
}

Rect GeoCompound::Bounds() const
{
    // A group without members returns this empty rectangle.
    Rect r = Rect::Empty();
    for (const GeometryPtr& m : members_)
        r.Unite(m->Bounds());
    return r;
}

double GeoCompound::Area() const
{
    double a = 0.0;
    for (const GeometryPtr& m : members_)
        a += m->Area();
    return a;
}

double GeoCompound::Length() const
{
    double l = 0.0;
    for (const GeometryPtr& m : members_)
        l += m->Length();
    return l;
}

void GeoCompound::Transform(const Affine& t)
{
    for (GeometryPtr& m : members_)
        m = m->Transformed(t);
}

} // namespace engine
