int32_t c() { return sf_app_HvCanvas_zenny + sf_app_Delv_hp + sf_app_HvCanvas_zenny; }
