// The bitmap resources of the panel-flood module TOVRIX_PNLFLD, by what they
// show. The one place an identifier is written: the gauges, the resource
// script TOVRIX_PNLFLD.rc, the art generator and the tests take them from
// here. Every flood overlay is a two-state icon: the lit panel, then an
// all-black second state right after it.
#pragma once

// The see-through canvas under every overlay (1024 x 512, all black)
#define IDB_FLOOD_CANVAS 4352

// Flood-lit panels: captain's and first officer's, two layouts, white and blue-green
#define IDB_FLOOD_CAPTAIN_WHITE 4368
#define IDB_FLOOD_CAPTAIN_WHITE_OFF 4369
#define IDB_FLOOD_CAPTAIN_BLUEGREEN 4370
#define IDB_FLOOD_CAPTAIN_BLUEGREEN_OFF 4371
#define IDB_FLOOD_FO_WHITE 4372
#define IDB_FLOOD_FO_WHITE_OFF 4373
#define IDB_FLOOD_FO_BLUEGREEN 4374
#define IDB_FLOOD_FO_BLUEGREEN_OFF 4375
#define IDB_FLOOD_CAPTAIN_2_WHITE 4384
#define IDB_FLOOD_CAPTAIN_2_WHITE_OFF 4385
#define IDB_FLOOD_CAPTAIN_2_BLUEGREEN 4386
#define IDB_FLOOD_CAPTAIN_2_BLUEGREEN_OFF 4387
#define IDB_FLOOD_FO_2_WHITE 4388
#define IDB_FLOOD_FO_2_WHITE_OFF 4389
#define IDB_FLOOD_FO_2_BLUEGREEN 4390
#define IDB_FLOOD_FO_2_BLUEGREEN_OFF 4391

// Overhead panel: picture, highlights, legends; the second variant has its own picture and legends
#define IDB_OVERHEAD_PANEL 4400
#define IDB_OVERHEAD_HIGHLIGHTS 4405
#define IDB_OVERHEAD_LEGENDS 4406
#define IDB_OVERHEAD_PANEL_2 4416
#define IDB_OVERHEAD_LEGENDS_2 4418
