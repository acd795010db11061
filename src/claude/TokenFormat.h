#pragma once

#include <QString>

// Short token counts for the claude views.
namespace TokenFormat {

// "999", "12k", "1.5M", "2.5B". The thousands have no decimal and round like
// printf ("1500" reads "2k"; "999999" reads "1000k").
QString shortForm(qint64 n);

}  // namespace TokenFormat
