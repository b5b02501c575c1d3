#pragma once
// The listings of this folder, registered under their class names (the
// catalogue's dispatch and `nardex --pdf`).
void RegisterReportsListings();
