#pragma once
// Connects the key-mapping layer to the session layer below it: the session
// reaches the game converter, the key-map overlay and the store of chosen
// maps only through the factories this sets, and a key map reaches its
// session (usage report, choice store, return to plain input) through the
// link this sets. Call once at start-up, before the first session.

void installKeyMapping();
