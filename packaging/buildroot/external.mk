include $(sort $(wildcard $(BR2_EXTERNAL_MESH_PLUGIN_PATH)/package/*/*.mk))
