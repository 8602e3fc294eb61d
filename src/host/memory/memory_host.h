#pragma once

// The whole in-memory host, for tests:
//   auto map = std::make_shared<MemoryMap>();
//   auto sheds = MakePolygonLayer("sheds", {{"SHED_ID", FieldType::Integer}});
//   sheds->AddFeature(MakeRectangle(0, 0, 10, 10), {std::int64_t{1}});
//   map->AddLayer(sheds);

#include "host/memory/memory_application.h"
#include "host/memory/memory_document.h"
#include "host/memory/memory_extensions.h"
#include "host/memory/memory_feature_class.h"
#include "host/memory/memory_feature_layer.h"
#include "host/memory/memory_group_layer.h"
#include "host/memory/memory_map.h"
#include "host/memory/memory_raster.h"
#include "host/memory/memory_table.h"
#include "host/memory/wkb_shapes.h"
