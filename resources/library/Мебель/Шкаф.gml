<?xml version="1.0"?>
<gml:MultiGeometry xmlns:gml="http://www.opengis.net/gml" xmlns:kvz="urn:quonkvzru:engine-geometry">
 <gml:geometryMember>
  <gml:Polygon>
   <gml:exterior>
    <gml:LinearRing>
     <gml:posList>0 0 1 0 1 0.59999999999999998 0 0.59999999999999998 0 0</gml:posList>
    </gml:LinearRing>
   </gml:exterior>
  </gml:Polygon>
 </gml:geometryMember>
 <gml:geometryMember>
  <gml:LineString>
   <gml:posList>0.5 0 0.5 0.59999999999999998</gml:posList>
  </gml:LineString>
 </gml:geometryMember>
 <gml:geometryMember>
  <gml:LineString>
   <gml:posList>0.050000000000000003 0.29999999999999999 0.94999999999999996 0.29999999999999999</gml:posList>
  </gml:LineString>
 </gml:geometryMember>
</gml:MultiGeometry>
